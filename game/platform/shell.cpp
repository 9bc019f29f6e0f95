// Opening documents and addresses with the desktop's default application.
#include <SDL.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "layer.h"
#include "platform.h"

namespace {
// "scheme:" as URLs start; two letters at least, so a drive letter is no scheme.
bool hasScheme(const std::string& target) {
  size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = target[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

std::string percentEncoded(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void openWithDesktop(const std::string& target, int /*showCommand: the desktop decides how to show it*/) {
  std::error_code ignored;
  std::string url = shellURL(target, std::filesystem::current_path(ignored).string());
  // SDL starts the desktop's opener directly, never through a shell, so the URL is one argument.
  if (!url.empty()) SDL_OpenURL(url.c_str());
}
}  // namespace

std::string shellURL(const std::string& target, const std::string& workingDir) {
  if (hasScheme(target)) return target;
  if (!isPlainFileName(target) || workingDir.empty() || workingDir[0] != '/') return "";
  std::string path = workingDir + (workingDir.back() == '/' ? "" : "/") + target;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return "file://" + percentEncoded(path);
}

void installShellService(Services& target) { target.shellOpen = openWithDesktop; }
