#include "cli/LineInput.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
// clang-format off
#include <editline/readline.h>
// clang-format on

namespace vespane {

namespace {
// libedit's callback interface takes a plain function; one LineInput exists at a time.
LineInput* active = nullptr;

// libedit's readline layer keeps rl_line_buffer pointing at the buffer it converts the line into
// for callers (1,024 bytes at first), and after every key writes the line's end through that
// pointer. It points it anew only when its own line buffer grows, while the conversion buffer is
// reallocated as soon as a longer line no longer fits: past about a thousand bytes the write lands
// in freed memory, and once a resize has allocated in between, the heap is broken ("malloc():
// invalid next size", or SIGSEGV). A typed line is kept short enough never to outgrow that first
// buffer: no key (a yank, a line from the history) can then more than double the longest line.
constexpr int kLongestLine = 480;  // bytes
// While the rest of a line too long is typed.
const std::string kDroppingPrompt = "(dropped to the end of the line) ";
}  // namespace

LineInput::LineInput(std::string prompt) : prompt_(std::move(prompt)) {
  interactive_ = isatty(0) && isatty(1);
  // libedit's own signal handlers would reallocate its display from inside a SIGWINCH handler,
  // whatever it was doing with the heap or the display then. The shell takes the signals itself
  // and calls resize() between keys.
  rl_catch_signals = 0;
  active = this;
  // Words are blank-separated, so `kind=dialog` and `n1.close` complete whole.
  rl_basic_word_break_characters = " \t";
  rl_attempted_completion_function = &LineInput::complete;
}

char** LineInput::complete(const char*, int, int end) {
  rl_attempted_completion_over = 1;  // never file names
  if (!active || !active->completer_) return nullptr;
  const auto words = active->completer_(std::string(rl_line_buffer, static_cast<std::size_t>(end)));
  if (words.empty()) return nullptr;
  // readline's form: what replaces the word (the words' common start), then each word.
  std::string common = words.front();
  for (const auto& w : words)
    common.erase(static_cast<std::size_t>(
        std::mismatch(common.begin(), common.end(), w.begin(), w.end()).first - common.begin()));
  auto matches = static_cast<char**>(std::malloc((words.size() + 2) * sizeof(char*)));
  matches[0] = strdup(common.c_str());
  for (std::size_t i = 0; i < words.size(); ++i) matches[i + 1] = strdup(words[i].c_str());
  matches[words.size() + 1] = nullptr;
  // An option's name (`kind=`, `bundleID:`) waits for its value.
  rl_completion_append_character =
      words.size() == 1 && words[0].back() != '=' && words[0].back() != ':' ? ' ' : '\0';
  return matches;
}

LineInput::~LineInput() {
  // Also gives the terminal back its usual mode.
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
  if (active->dropping_) {
    // The end of a line dropped for its length: none of it runs. The usual prompt comes back
    // once libedit is done with this key.
    active->dropping_ = false;
    active->droppedLineEnded_ = true;
    std::free(line);
    return;
  }
  if (*line) add_history(line);
  active->lines_.emplace_back(line);
  std::free(line);
}

void LineInput::readAvailable() {
  if (interactive_) {
    rl_callback_read_char();
    if (droppedLineEnded_) {
      droppedLineEnded_ = false;
      restartLine(prompt_);
    }
    if (promptShown_ && rl_end > kLongestLine) {
      // What is typed after the limit belongs to the same line: it is dropped too, up to the
      // line's end, never run as a line of its own.
      if (!dropping_) {
        std::printf(
            "\nvespane: a typed line is at most %d bytes (a file takes longer ones); this one is "
            "dropped, up to its end\n",
            kLongestLine);
      }
      dropping_ = true;
      restartLine(kDroppingPrompt);
    }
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

void LineInput::restartLine(const std::string& prompt) {
  if (!promptShown_) return;
  rl_callback_handler_remove();
  std::fflush(stdout);
  rl_callback_handler_install(prompt.c_str(), &LineInput::onLine);
}

void LineInput::clearLine() {
  partial_.clear();
  dropping_ = false;
  if (!interactive_ || !promptShown_) return;
  // libedit's readline layer cannot empty a line: rl_replace_line ignores "", rl_delete_text keeps
  // the last character, and rl_redisplay feeds a ^R to the editor, which starts a history search
  // that eats the next line. A handler installed afresh starts from an empty line and a known
  // state, with the history kept.
  rl_callback_handler_remove();
  std::fputs("^C\n", stdout);
  std::fflush(stdout);
  rl_callback_handler_install(prompt_.c_str(), &LineInput::onLine);
}

void LineInput::resize() {
  if (!interactive_ || !promptShown_) return;  // showPrompt measures the terminal anew
  rl_resize_terminal();
  rl_forced_update_display();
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
