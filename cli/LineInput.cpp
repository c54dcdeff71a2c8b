#include "cli/LineInput.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
// clang-format off
#include <editline/readline.h>
// clang-format on

namespace vespane {

namespace {
// libedit's callback interface takes a plain function; one LineInput exists at a time.
LineInput* active = nullptr;
}  // namespace

LineInput::LineInput(std::string prompt) : prompt_(std::move(prompt)) {
  interactive_ = isatty(0) && isatty(1);
  active = this;
}

LineInput::~LineInput() {
  if (interactive_ && promptShown_) rl_callback_handler_remove();
  active = nullptr;
}

void LineInput::onLine(char* line) {
  if (!active) return;
  if (!line) {
    active->ended_ = true;
    // A clean last line under the prompt.
    std::fputs("\n", stdout);
    return;
  }
  if (*line) add_history(line);
  active->lines_.emplace_back(line);
  std::free(line);
}

void LineInput::readAvailable() {
  if (interactive_) {
    rl_callback_read_char();
    return;
  }
  char buffer[4096];
  ssize_t n = read(0, buffer, sizeof buffer);
  if (n <= 0) {
    ended_ = true;
    if (!partial_.empty()) lines_.push_back(std::move(partial_));
    partial_.clear();
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(n));
  std::size_t newline;
  while ((newline = partial_.find('\n')) != std::string::npos) {
    lines_.push_back(partial_.substr(0, newline));
    partial_.erase(0, newline + 1);
  }
}

std::optional<std::string> LineInput::nextLine() {
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineInput::printAbovePrompt(const std::string& text) {
  // Written whole: a NUL inside must not end the text.
  if (!interactive_ || !promptShown_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  std::fputs("\r\033[K", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  rl_forced_update_display();
}

void LineInput::clearLine() {
  partial_.clear();
  if (!interactive_ || !promptShown_) return;
  rl_replace_line("", 0);
  std::fputs("^C\n", stdout);
  rl_on_new_line();
  rl_redisplay();
}

void LineInput::hidePrompt() {
  if (!interactive_ || !promptShown_) return;
  rl_callback_handler_remove();
  promptShown_ = false;
}

void LineInput::showPrompt() {
  if (!interactive_ || promptShown_ || ended_) return;
  rl_callback_handler_install(prompt_.c_str(), &LineInput::onLine);
  promptShown_ = true;
}

}  // namespace vespane
