#include "fl_isomesh.h"
