// The view drawn into a framebuffer object instead of the panel, at any size the GL context
// allows, for pictures larger than the screen shows.
#define GL_GLEXT_PROTOTYPES
#include <FL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string_view>

#include "fl_gl_isomesh.h"

namespace {

// Framebuffer objects came with OpenGL 3.0 and, before it, with the ARB extension.
bool framebuffers_available() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && version[0] >= '3' && version[0] <= '9') return true;
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions &&
         std::string_view(extensions).find("GL_ARB_framebuffer_object") != std::string_view::npos;
}

// A framebuffer with colour and depth renderbuffers of one size, bound while it lives.
class Framebuffer {
 public:
  Framebuffer(int width, int height) {
    glGenFramebuffers(1, &frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
  }
  ~Framebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers_);
    glDeleteFramebuffers(1, &frame_);
  }
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  bool complete() const {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

 private:
  GLuint frame_ = 0;
  GLuint buffers_[2] = {0, 0};
};

}  // namespace

std::vector<unsigned char> fl_gl_isomesh::render_pixels(int width, int height) {
  std::vector<unsigned char> rgb;
  if (width <= 0 || height <= 0 || !shown()) return rgb;
  make_current();
  if (!framebuffers_available()) return rgb;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (width > largest || height > largest) return rgb;
  {
    Framebuffer frame(width, height);
    if (frame.complete()) {
      offscreen_ = {width, height};
      valid(0);
      draw();
      glFinish();
      const std::size_t row = 3 * std::size_t(width);
      rgb.resize(row * std::size_t(height));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
      // OpenGL gives the bottom row first.
      std::vector<unsigned char> swap(row);
      for (int y = 0; y < height / 2; ++y) {
        unsigned char* top = rgb.data() + std::size_t(y) * row;
        unsigned char* bottom = rgb.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
      }
      offscreen_.reset();
    }
  }
  // The panel sets up its own viewport again at its next frame.
  valid(0);
  redraw();
  return rgb;
}
