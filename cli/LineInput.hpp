#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vespane {

// Lines typed at the keyboard, read without blocking so that the caller can sleep in poll()
// until either a key or its next timer: with libedit's line editing and history when standard
// input is a terminal, as plain lines otherwise.
class LineInput {
 public:
  explicit LineInput(std::string prompt);
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  int fd() const { return 0; }
  bool interactive() const { return interactive_; }
  // Reads what is there now (call when fd() is readable).
  void readAvailable();
  std::optional<std::string> nextLine();
  bool ended() const { return ended_ && lines_.empty(); }

  // Output that arrives while the prompt is shown: printed above it, the prompt and the line
  // being typed drawn again below.
  void printAbovePrompt(const std::string& text);
  // The prompt is shown only between these calls: not while a typed command runs, nor before
  // the first showPrompt.
  void hidePrompt();
  void showPrompt();
  // Ctrl-C at the prompt: the line being typed is dropped and a fresh prompt shown.
  void clearLine();
  // The terminal changed size (SIGWINCH, taken by the caller).
  void resize();
  // Tab at the prompt: the whole words that may stand where the word before the cursor is
  // typed, given the line up to the cursor.
  using Completer = std::function<std::vector<std::string>(const std::string& before)>;
  void setCompleter(Completer completer) { completer_ = std::move(completer); }

 private:
  static void onLine(char* line);
  // Starts an empty line afresh at the prompt shown, with `prompt`.
  void restartLine(const std::string& prompt);
  static char** complete(const char* word, int start, int end);

  std::string prompt_;
  bool interactive_ = false;
  bool promptShown_ = false;
  bool ended_ = false;
  bool dropping_ = false;  // the keys until the end of a line too long are dropped
  bool droppedLineEnded_ = false;
  std::string partial_;
  std::deque<std::string> lines_;
  Completer completer_;
};

}  // namespace vespane
