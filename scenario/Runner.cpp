/*
 * Plays scenario commands one at a time on a simulated desktop with the program in it, and prints
 * what happens as a transcript. Session holds the state of a run: the desktop, the launches, the
 * names the scenario gave, and the sandbox folder; Runner owns a Session, forwards commands to it
 * and answers questions about what is shown. A command acts through its row, then due work runs,
 * happenings are printed, windows are drawn, and the world forgets what has been dealt with.
 * Printing and gathering each keep their own cursor into the desktop's journal, so neither can
 * make the other miss a happening.
 */
#include "scenario/Runner.hpp"

#include "app/MenuLayout.hpp"
#include "l10n/L10n.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include "desktop/ElementTree.hpp"
#include "host/MemoryLogSink.hpp"
#include "language/Handles.hpp"
#include "scenario/Grammar.hpp"
#include "scenario/OptionWords.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

// The family whose expectations consume happenings of this kind.
std::optional<Family> familyOf(desktop::Happening::Kind kind) {
  using K = desktop::Happening::Kind;
  // Both permission prompts share one family, so they queue together in order. Kinds that fall to
  // the default are not queued for expectations by gather.
  switch (kind) {
    case K::alertShown:
      return Family::alert;
    case K::openedURL:
      return Family::openedURL;
    case K::accessibilityPrompt:
    case K::inputMonitoringPrompt:
      return Family::prompt;
    case K::relaunchRequested:
      return Family::relaunch;
    case K::updateCheck:
      return Family::updateCheck;
    default:
      return std::nullopt;
  }
}

}  // namespace

// `o` is moved from at once, so all that follows reads the member `options`. Session declares
// `options` before `transcript`, which is why the transcript's initializer can already use it.
Session::Session(RunOptions o)
    : options(std::move(o)), transcript(options.out ? *options.out : std::cout, options.quiet) {
  desktop = std::make_unique<desktop::Desktop>(options.mode);
  kit = &desktop->appKit();
  // Defaults passed in are borrowed and must outlive the session; otherwise it owns a set in
  // memory, which later launches of the program share.
  if (options.defaults) {
    defaults = options.defaults;
  } else {
    memoryDefaults_ = std::make_unique<host::MemoryDefaults>();
    defaults = memoryDefaults_.get();
  }
  // A scenario's program sees only the defaults the scenario gives it; the shell's also sees the
  // person's locale, as the system's global domain holds it.
  UserDefaults* programDefaults = defaults;
  // `defaults` keeps pointing at the program's own domain; only the desktop is given the layered
  // view. With no locale, or one without a collation locale, the two are the same object.
  if (auto locale = options.locale ? options.locale->collationLocale() : std::nullopt) {
    searchedDefaults_ = std::make_unique<host::LayeredDefaults>(
        *defaults, Dictionary{{"AppleLocale", Value(*locale)}});
    programDefaults = searchedDefaults_.get();
  }
  desktop->setProgramDefaults(programDefaults);
  // The program relaunches itself into a new process of the world: it runs there too.
  desktop->setProgramStarter([this](desktop::AppHandle app) { startProgram(app); });
  // When no bundle is found either, the path stays empty and construction still goes on.
  resources = options.resources;
  if (resources.empty())
    resources = host::findResourceBundle(host::currentExecutablePath()).value_or("");
  if (options.locale) {
    bundleOptions.table = host::ProgramBundleOptions::Table::automatic;
  } else {
    bundleOptions.table = host::ProgramBundleOptions::Table::language;
    bundleOptions.language = "en";
  }
  // Log records are printed as they are written, after whatever happened before them.
  desktop->log().setListener([this](const host::TimedLogRecord& r) {
    printNew();
    // Close monitor records carry no tag. Another category is named: category `Menu` with message
    // `built` prints as `log    [Menu] built`.
    std::string category =
        r.record.category == "CloseMonitor" ? "" : "[" + r.record.category + "] ";
    transcript.line(r.time, "log    " + category + r.record.message);
  });
}

Session::~Session() {
  // The listener holds `this`, so it goes first: a record written while the program's objects are
  // torn down must not reach a session that is being destroyed.
  desktop->log().setListener(nullptr);
  // The program's objects go before the world whose services they hold.
  launches_.clear();
  // The folder exists only if sandboxPath made it. The error code keeps a failed removal from
  // throwing out of the destructor.
  if (!sandbox_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(sandbox_, ec);
  }
}

// An Outcome that holds a value is a failure. The count is taken before the row acts, so that
// noteMoment can look at just the happenings of this command.
Outcome Session::play(const Command& c) {
  const std::size_t before = desktop->journal().count();
  // Only the parser makes commands, and it gives each its row.
  Outcome failure =
      c.row ? c.row->play(*this, c) : Failure{"'" + c.verb + "' was not read as a line"};
  // Settling comes before the failure is printed, so the transcript shows first what the command
  // led to. letGo must stay last: noteMoment still reads the happenings from `before` on. A failed
  // command gets no picture.
  settle();
  noteMoment(*this, c, before);
  if (!failure) failure = picturesAfter(*this, c);
  if (failure) transcript.failure(desktop->now(), c.where() + ": " + failure->text);
  letGo();
  return failure;
}

void Session::settle() {
  desktop->runDue();
  printNew();
  drawShownWindows();
}

void Session::drawShownWindows() {
  // A shown window is drawn, as a Mac's window server displays it and the live window draws it:
  // its texts are looked up then, not first when a line looks at it. So looking (`view`,
  // `expect view-text`, `picture`) finds what was drawn, and changes nothing. A window is drawn
  // again only when it was not shown at the last drawing or something happened since: after a
  // line that changed nothing, a list of thousands of rules is not sorted and built again.
  const std::size_t happened = desktop->journal().count();
  std::unordered_set<desktop::WindowHandle> shown;
  for (const auto& pw : kit->programWindows()) {
    if (!pw.window || !pw.handle || !desktop->windows().isOpen(pw.handle)) continue;
    shown.insert(pw.handle);
    if (happened == drawnAfter_ && drawnWindows_.contains(pw.handle)) continue;
    // The results are dropped: the calls are made for the drawing they do.
    kit->content(*pw.window);
    kit->presentedAlert(*pw.window);
  }
  // Replacing the whole set drops windows that are no longer open, so one that is shown again is
  // drawn again.
  drawnWindows_ = std::move(shown);
  // Counted afresh, since drawing may itself add happenings. If the count was 40 and drawing made
  // it 42, keeping 40 would have the next settle draw everything again.
  drawnAfter_ = desktop->journal().count();
}

void Session::printNew() {
  const std::size_t count = desktop->journal().count();
  // Quiet runs move the cursor too; otherwise letGo could never forget anything.
  if (transcript.quiet()) {
    printedHappenings_ = count;
    return;
  }
  for (; printedHappenings_ < count; ++printedHappenings_) {
    const desktop::Happening* h = desktop->journal().happening(printedHappenings_);
    if (!h) continue;
    if (auto text = describe(*h, *this)) transcript.line(h->time, *text);
  }
}

// Copies what expectations may check out of the journal, whether it has been printed or not. The
// copies outlive the journal's own entries, which letGo drops.
void Session::gather() {
  for (; gatheredHappenings_ < desktop->journal().count(); ++gatheredHappenings_) {
    const desktop::Happening* h = desktop->journal().happening(gatheredHappenings_);
    if (!h) continue;
    if (auto family = familyOf(h->kind)) unconsumed[*family].push_back(*h);
  }
  // Records may come from other threads meanwhile: take what is there now.
  for (auto& r : desktop->log().recordsFrom(gatheredLog_)) {
    // The cursor counts records of every category, as it is a position in the whole log, not in
    // `uncheckedLog`.
    ++gatheredLog_;
    if (r.record.category == "CloseMonitor") uncheckedLog.push_back(std::move(r.record));
  }
}

void Session::letGo() {
  gather();
  // A happening may go only when both cursors have passed it: with 12 printed and 15 gathered,
  // those from number 12 on stay.
  desktop->journal().forgetBefore(std::min(printedHappenings_, gatheredHappenings_));
  desktop->log().forgetBefore(gatheredLog_);
}

// The program's reserved handle means its newest launch, even one whose process has ended; 0
// before the first launch.
desktop::AppHandle Session::app(const std::string& handle) const {
  if (handle == kProgramHandle) return launches_.empty() ? 0 : launches_.back().app;
  return apps.object(handle).value_or(0);
}

// A program window is looked up through the delegate and then matched to its window in the world.
// One that exists but has no world handle yet gives none.
std::optional<desktop::WindowHandle> Session::window(const std::string& handle) const {
  if (isProgramWindow(handle)) {
    auto w = programWindow(handle);
    if (!w) return std::nullopt;
    for (const auto& pw : kit->programWindows())
      if (pw.window == w && pw.handle) return pw.handle;
    return std::nullopt;
  }
  return windows.object(handle);
}

// Tries the scenario's own name first, then the program's launches, old ones included. The `pid`
// passed in is used only when the process no longer runs.
std::string Session::appName(desktop::AppHandle a, std::int32_t pid) const {
  if (const std::string* name = apps.handle(a)) return *name;
  if (programApps_.count(a)) return std::string(kProgramHandle);
  // The desktop can already count a process as the program before startProgram has recorded it.
  if (!launches_.empty() && desktop->programApp() == a) return std::string(kProgramHandle);
  if (desktop->processes().isRunning(a)) pid = desktop->processes().pid(a);
  return "the application of pid " + std::to_string(pid);
}

bool Session::madeByScenario(desktop::WindowHandle w) const {
  return windows.handle(w) != nullptr;
}

std::string Session::windowName(desktop::WindowHandle w, std::uint32_t number) const {
  if (const std::string* name = windows.handle(w)) return *name;
  if (auto d = program()) {
    for (const auto& pw : kit->programWindows()) {
      if (pw.handle != w) continue;
      if (pw.window == d->exceptionsWindow()) return "the exceptions window";
      if (pw.window == d->aboutWindow()) return "the About window";
    }
  }
  // An open window gives its live number; for a closed one the caller's is used, so 7 gives
  // `window #7`.
  if (desktop->windows().isOpen(w)) number = desktop->windows().windowNumber(w);
  return "window #" + std::to_string(number);
}

std::optional<Point> Session::point(const Arg& arg) const {
  if (auto p = std::get_if<Point>(&arg)) return *p;
  // The argument must be a Point or a WindowPart: std::get throws on anything else.
  const auto& part = std::get<WindowPart>(arg);
  auto w = window(part.window);
  if (!w) return std::nullopt;
  // The reader let only the table's words through.
  const auto area = wordValue(kWindowParts, part.part);
  if (!area) return std::nullopt;
  return desktop->windows().partPoint(*w, *area);
}

std::shared_ptr<Bundle> Session::makeProgramBundle() const {
  return std::make_shared<host::ProgramBundle>(resources, bundleOptions, defaults,
                                               options.locale.value_or(host::LocaleEnvironment{}));
}

// The bundle is built from the options as they stand and handed over before the process is made,
// so the program finds it as it starts.
Outcome Session::launchProgram(std::int32_t pid) {
  programBundle = std::make_shared<desktop::SwitchableBundle>(makeProgramBundle());
  desktop->setProgramBundle(programBundle);
  auto app = desktop->launchProgramProcess(pid);
  if (!app) return Failure{app.reason()};
  startProgram(*app);
  return {};
}

void Session::startProgram(desktop::AppHandle handle) {
  if (desktop->programApp() != handle) return;  // a later launch took its place
  // Recorded before the program runs, so that names and texts asked for during its start already
  // resolve. Until run returns, the delegate is null and program() gives null.
  launches_.push_back({handle, nullptr});
  programApps_.insert(handle);
  launches_.back().delegate = VespaneMain::run(desktop->programSystem());
}

// Takes one ended launch per call, oldest first: with two ended and a third running, the calls
// give true, true, false.
bool Session::takeExitedLaunch() {
  for (auto& launch : launches_) {
    if (launch.exitChecked || desktop->processes().isRunning(launch.app)) continue;
    launch.exitChecked = true;
    return true;
  }
  return false;
}

VespaneAppDelegate* Session::program() const {
  if (launches_.empty() || !desktop->programRunning()) return nullptr;
  // A new process may have become the program without being started here yet; the old launch's
  // delegate must not answer for it.
  if (desktop->programApp() != launches_.back().app) return nullptr;
  return launches_.back().delegate.get();
}

// Unlike program(), this does not ask whether the process still runs: the last launch's delegate
// answers as long as it is held.
std::shared_ptr<Window> Session::programWindow(std::string_view handle) const {
  const auto which = wordValue(kProgramWindows, handle);
  if (!which || launches_.empty() || !launches_.back().delegate) return nullptr;
  const auto& d = *launches_.back().delegate;
  switch (*which) {
    case ProgramWindow::exceptions:
      return d.exceptionsWindow();
    case ProgramWindow::about:
      return d.aboutWindow();
  }
  return nullptr;
}

std::string_view Session::programWindowHandle(const std::shared_ptr<Window>& window) const {
  // The null check matters: a program window that does not exist is null as well, and would
  // compare equal to a null `window`.
  for (const auto& w : kProgramWindows)
    if (window && window == programWindow(w.word)) return w.word;
  return {};
}

// Before the first launch there is no program to ask, so the key comes back. An empty text counts
// as missing.
std::string Session::text(const std::string& key) const {
  if (launches_.empty()) return key;
  auto bundle = desktop->programSystem().bundles->mainBundle();
  std::string found = bundle ? bundle->localizedString(key) : std::string();
  return found.empty() ? key : found;
}

std::string Session::sandboxPath(const std::string& path) {
  if (sandbox_.empty()) {
    auto base = std::filesystem::temp_directory_path() / "vespane-scenario-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so it needs a buffer of its own to
    // change.
    std::string pattern = base.string();
    if (char* made = mkdtemp(pattern.data())) sandbox_ = made;
  }
  // Leading slashes go, so `/Applications/A.app` and `Applications/A.app` name the same place in
  // the sandbox.
  std::string relative = path;
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  return sandbox_ + "/" + relative;
}

// The slash in the test keeps a neighbour out: with the sandbox at `/tmp/s1`, `/tmp/s1/a` becomes
// `/a`, while `/tmp/s10/a` stays as it is.
std::string Session::simulatedPath(const std::string& path) const {
  if (sandbox_.empty() || !path.starts_with(sandbox_ + "/")) return path;
  return path.substr(sandbox_.size());
}

Runner::Runner(RunOptions options) : session_(std::make_unique<Session>(std::move(options))) {}
// Defaulted here because Session is only declared in the header, and unique_ptr needs the whole
// type to delete it.
Runner::~Runner() = default;

const std::string& Runner::sandboxFolder() const {
  return session_->sandboxFolder();
}

Outcome Runner::play(const Command& command) {
  return session_->play(command);
}
void Runner::narrate(const std::string& text) {
  session_->transcript.narration(text);
}
Outcome Runner::picture(const std::string& path) {
  return session_->takePicture(path, /*makeFolders=*/true);
}
void Runner::printNew() {
  session_->printNew();
}
// Leaves `moment` alone, so an open menu or alert stays in view while time passes between
// commands.
void Runner::pump() {
  session_->settle();
  session_->letGo();
}
desktop::Desktop& Runner::desktop() {
  return *session_->desktop;
}

void Runner::pointTo(Point p) {
  session_->pointer = p;
}

void Runner::showOpenPanel() {
  Session& s = *session_;
  picture::PanelLook look;
  look.message = s.text("settings.chooseAppMessage");
  // Where the program starts its panel; a bundle there is a folder ending in .app.
  const std::string folder = "/Applications";
  // A missing folder sets the error and ends the loop at once, which leaves the panel empty.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(s.sandboxPath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    // The ending is compared without case, so `A.APP` counts. The cast is needed because tolower
    // is undefined for negative values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".app") look.items.push_back(folder + "/" + it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the same folder give the same picture.
  std::sort(look.items.begin(), look.items.end());
  s.moment = {};
  s.moment.openPanel = std::move(look);
}

picture::Scene Runner::scene() {
  return session_->scene();
}

std::vector<Rect> Runner::fullScreenFrames() const {
  std::vector<Rect> frames;
  for (const auto& w : session_->desktop->windows().windowsOnScreen())
    if (w.fullscreen) frames.push_back(w.frame);
  return frames;
}

// When several keys have the same text, the first in `kKeys` wins.
std::string Runner::keyOf(const std::string& shown) const {
  for (std::string_view key : L10n::kKeys)
    if (session_->text(std::string(key)) == shown) return std::string(key);
  return {};
}

std::string Runner::menuRowKey(int index) {
  Session& s = *session_;
  VespaneAppDelegate* program = s.program();
  const auto shown = s.kit->statusMenuRows();
  if (!program || index < 0 || static_cast<std::size_t>(index) >= shown.size()) return {};
  const auto& row = shown[static_cast<std::size_t>(index)];
  for (const auto& layout : menuLayout(program->menuState())) {
    if (layout.separator) continue;
    // Rows are matched by title and action, not by place. The layout is worked out from the
    // program's state now, so a row that no longer matches it gives an empty key.
    if (row.title == menuRowTitle(layout, program->texts()) && row.action == layout.selector)
      return layout.key;
  }
  return {};
}

// Rows without a key are skipped, so places here are not menu indexes: for a row, a separator and
// a row, the second key is at 1 but its menu index is 2.
std::vector<std::string> Runner::menuRowKeys() {
  std::vector<std::string> keys;
  const auto rows = session_->kit->statusMenuRows().size();
  for (std::size_t i = 0; i < rows; ++i)
    if (auto key = menuRowKey(static_cast<int>(i)); !key.empty()) keys.push_back(std::move(key));
  return keys;
}

std::string Runner::keyProgramWindowName() const {
  const Session& s = *session_;
  VespaneAppDelegate* d = s.program();
  const auto key = s.kit->keyWindow();
  if (!d || !key) return {};
  return std::string(s.programWindowHandle(key));
}

void Runner::dismissMoment() {
  session_->moment = {};
}

std::string Runner::windowHandle(std::uint32_t window) const {
  const std::string* handle = session_->windows.handle(window);
  return handle ? *handle : std::string();
}

std::string Runner::appHandle(std::uint64_t app) const {
  const std::string* handle = session_->apps.handle(app);
  return handle ? *handle : std::string();
}

std::string Runner::programWindowName(std::uint32_t window) const {
  const Session& s = *session_;
  VespaneAppDelegate* d = s.program();
  if (!d) return {};
  for (const auto& pw : s.kit->programWindows()) {
    if (pw.handle == window) return std::string(s.programWindowHandle(pw.window));
  }
  return {};
}

bool playScenario(const Scenario& scenario, RunOptions options) {
  // Copied out before `options` is moved into the runner.
  const std::atomic<bool>* stop = options.stop;
  Runner runner(std::move(options));
  for (const auto& command : scenario.commands) {
    // A stopped run gives false, just as a failed one does.
    if (stop && *stop) return false;
    if (runner.play(command)) return false;
  }
  return true;
}

}  // namespace vespane::scenario
