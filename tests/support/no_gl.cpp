// Linked into the programs that play with no GL context at all (the play tests, the soak): these stand in
// for the GL library's own entry points of a frame's start and its camera, so that a frame that reaches
// GL again ends the run with its name instead of going on silently against no context.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void reached(const char* name) {
  std::fprintf(stderr, "%s called in a run that has no GL context\n", name);
  std::abort();
}
}  // namespace

void glClear(GLbitfield) { reached("glClear"); }
void glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) { reached("glClearColor"); }
void glMatrixMode(GLenum) { reached("glMatrixMode"); }
void glLoadIdentity() { reached("glLoadIdentity"); }
void glLoadMatrixf(const GLfloat*) { reached("glLoadMatrixf"); }
void glViewport(GLint, GLint, GLsizei, GLsizei) { reached("glViewport"); }
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) { reached("gluPerspective"); }
void gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {
  reached("gluLookAt");
}
