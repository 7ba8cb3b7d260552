#include <cstdio>
#include <string_view>

#include "app/version.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vexmoor [--help] [--version]\n"
    "Administers a Tribes 2 dedicated server and announces its matches on IRC.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      std::printf("%.*s %.*s (%.*s)\n", int(app::kTitle.size()), app::kTitle.data(),
                  int(app::kVersion.size()), app::kVersion.data(), int(app::kBuild.size()),
                  app::kBuild.data());
      return 0;
    }
    if (arg == "--help") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    std::fprintf(stderr, "vexmoor: unknown argument '%s'; see vexmoor --help\n", argv[i]);
    return 2;
  }
  std::fputs("vexmoor: the window program is not part of this build yet; see vexmoor --help\n",
             stderr);
  return 2;
}
