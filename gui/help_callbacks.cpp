// The help pages, the web search page and the way out.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Preferences.H>
#include <FL/filename.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvanta_relax.h"

namespace {

constexpr const char* kDefaultSearchPage = "https://www.google.com/";

Fl_Help_Dialog* show_page(const char* path) {
  auto* dialog = new Fl_Help_Dialog();
  dialog->load(path);
  dialog->show();
  return dialog;
}

// The search page is a user setting; the first use stores the default so that it can be
// edited in the toolkit's preferences file.
std::string search_page() {
  Fl_Preferences settings(Fl_Preferences::USER, "orvanta", "orvanta_relax");
  if (!settings.entryExists("search_page")) {
    settings.set("search_page", kDefaultSearchPage);
    settings.flush();
  }
  char* page = nullptr;
  settings.get("search_page", page, kDefaultSearchPage);
  std::string result = page;
  std::free(page);
  return result;
}

}  // namespace

void manualCallback(Fl_Widget*, void*) { manual = show_page("./documentation/manual.html"); }

void autorCallback(Fl_Widget*, void*) { escribas = show_page("./documentation/autores.html"); }

void MyMenuCallback(Fl_Widget* w, void*) {
  std::fputc('\n', stderr);
  const Fl_Menu_Item* item = static_cast<Fl_Menu_Bar*>(w)->mvalue();
  if (item == nullptr || item->label() == nullptr) return;
  if (std::strcmp(item->label(), "Google") == 0) fl_open_uri(search_page().c_str(), nullptr, 0);
  if (std::strcmp(item->label(), "&Sair") == 0) std::exit(0);
}
