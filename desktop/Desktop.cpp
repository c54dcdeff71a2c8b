/*
 * Drives the simulated desktop from outside. Most calls pass straight to the World, which holds
 * the shared state, or to AppKitWorld for the program's AppKit side. The steps done here are
 * turning characters into key codes, filling in default pids, and putting the program's process
 * together from its defaults, bundle and log sinks. Those three have to be set before
 * launchProgramProcess, which in turn has to come before programSystem.
 */
#include "desktop/Desktop.hpp"

#include "desktop/AccessibilityService.hpp"
#include "desktop/EventTapService.hpp"
#include "desktop/ProgramProcess.hpp"
#include "desktop/WorkspaceService.hpp"
#include "desktop/World.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "host/ProgramBundle.hpp"
#include "vespane/BuildInfo.hpp"

namespace vespane::desktop {

namespace {

// macOS virtual key codes of the letter and digit keys (ANSI layout).
std::uint16_t keyCodeOf(const std::string& character) {
  struct Named {
    const char* characters;
    std::uint16_t code;
  };
  // Looked up first, as the table of printable keys below has no entry for these.
  static constexpr Named kNamed[] = {
      {"\r", 36}, {"\t", 48}, {" ", 49}, {"\x7f", 51}, {"\x1b", 53},
  };
  for (const Named& n : kNamed)
    if (character == n.characters) return n.code;
  // The position in the string is the key code: "w" stands at index 13 and so has code 13. A
  // question mark fills the positions 10 and 36, which have no character here.
  static const char* const kLetters = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.";
  // A string of any other length, such as an accented letter in UTF-8, gets 0, which is also the
  // code of "a". The event still carries the characters themselves.
  if (character.size() != 1) return 0;
  // The cast to unsigned char is required, since std::tolower is undefined for negative values
  // other than EOF. Lowering the case gives "W" the same code as "w".
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(character[0])));
  for (std::uint16_t code = 0; kLetters[code]; ++code) {
    // The test for the question mark keeps a typed one from matching the filler at position 10.
    if (kLetters[code] == c && c != '?') return code;
  }
  return 0;
}

}  // namespace

Desktop::Desktop(host::Scheduler::Mode mode) : world_(std::make_unique<World>(mode)) {
  // Created in the body because it needs the finished world, although it is declared before it so
  // as to be destroyed after it.
  appKit_ = std::make_unique<AppKitWorld>(*world_);
}
// Defined here, where World and AppKitWorld are complete types, as the unique_ptr members need to
// delete them.
Desktop::~Desktop() = default;

host::Scheduler& Desktop::scheduler() {
  return world_->scheduler();
}
AppKitWorld& Desktop::appKit() {
  return *appKit_;
}
World& Desktop::world() {
  return *world_;
}

Micros Desktop::now() const {
  return world_->scheduler().now();
}
void Desktop::runDue() {
  world_->scheduler().runDue();
  // Comes after the scheduler, so that what the due work changed is displayed before the caller
  // looks.
  appKit_->display();
}
void Desktop::advance(Micros delta) {
  // Displays once, at the end of the whole span, and not after each task that falls within it.
  world_->scheduler().advanceBy(delta);
  appKit_->display();
}

Spaces& Desktop::spaces() {
  return world_->spaces();
}
const Spaces& Desktop::spaces() const {
  return world_->spaces();
}

Processes& Desktop::processes() {
  return world_->processes();
}
const Processes& Desktop::processes() const {
  return world_->processes();
}
Windows& Desktop::windows() {
  return world_->windows();
}
const Windows& Desktop::windows() const {
  return world_->windows();
}

Result<AppHandle> Desktop::launchApp(const AppParams& params) {
  // Asked for on every call, even when the caller names a pid, because the default numbers follow
  // the order of launchApp calls.
  const std::int32_t defaultPid = world_->processes().nextDefaultPid();
  AppParams filled = params;
  if (!filled.pid) filled.pid = defaultPid;
  Result<AppHandle> app = world_->processes().launch(std::move(filled));
  // Only a launch that succeeded gets an icon; a failed one returns its error and leaves the Dock
  // alone.
  if (app) world_->putInDock(*app);
  return app;
}

Result<std::optional<WindowHandle>> Desktop::dockClick(AppHandle app,
                                                       const WindowParams& reopened) {
  return world_->dockClick(app, reopened);
}
void Desktop::setAXFault(AppHandle app, const std::string& attribute, std::optional<AXError> error,
                         std::optional<int> count) {
  world_->processes().setAXFault(app, attribute, AXFault{error, count});
}

void Desktop::clearAXFault(AppHandle app, const std::string& attribute) {
  // Nullopt in place of the fault removes it. That differs from a fault whose error is nullopt,
  // which makes the answer a wrong type.
  world_->processes().setAXFault(app, attribute, std::nullopt);
}

void Desktop::setWindowListFailure(std::optional<int> count) {
  world_->setWindowListFailure(count);
}

void Desktop::clearWindowListFailure() {
  world_->clearWindowListFailure();
}

void Desktop::loadWindowList(Array entries) {
  world_->loadWindowList(std::move(entries));
}

void Desktop::clearLoadedWindowList() {
  // Nullopt brings back the world's own windows, whereas an empty array would stay in force as a
  // list without windows.
  world_->loadWindowList(std::nullopt);
}

void Desktop::install(const std::string& bundleID, const std::string& path) {
  world_->install(bundleID, path);
}

void Desktop::uninstall(const std::string& bundleID) {
  world_->uninstall(bundleID);
}

InputVerdict Desktop::press(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseDown, .location = p});
}

InputVerdict Desktop::release(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseUp, .location = p});
}

InputVerdict Desktop::drag(Point p) {
  return world_->dispatch(Event{.type = kCGEventLeftMouseDragged, .location = p});
}

InputVerdict Desktop::key(std::uint64_t modifierFlags, const std::string& character, bool repeat,
                          bool convertible) {
  Event down{.type = kCGEventKeyDown,
             .flags = modifierFlags,
             .isRepeat = repeat,
             .characters = character,
             .keyCode = keyCodeOf(character)};
  // The key up copies the flags, characters and key code, so both events describe the same key.
  Event up = down;
  up.type = kCGEventKeyUp;
  // Set around both events and reset afterwards, so that a later key is not affected by this one.
  world_->setKeyWithoutNSEvent(!convertible);
  const InputVerdict verdict = world_->dispatch(down);
  world_->dispatch(up);
  world_->setKeyWithoutNSEvent(false);
  return verdict;
}

std::optional<InputVerdict> Desktop::lastInputVerdict() const {
  return world_->lastVerdict();
}

void Desktop::setAccessibilityTrusted(bool on) {
  // Takes effect with the next query, as the Accessibility service reads this same field on each
  // call.
  world_->answers().trusted = on;
}
void Desktop::setSecureInput(bool on) {
  world_->answers().secureInput = on;
}
bool Desktop::accessibilityTrusted() const {
  return world_->answers().trusted;
}
void Desktop::setInputMonitoring(Grant g) {
  world_->answers().inputMonitoring = g;
}

void Desktop::setTapCreateFails(TapKind kind, bool fails) {
  world_->answers().tapCreateFails[static_cast<int>(kind)] = fails;
}

void Desktop::disableTap(TapKind kind, EventType reason) {
  world_->disableTaps(kind, reason);
}

void Desktop::setTapTimeout(Micros timeout) {
  world_->answers().tapTimeout = timeout;
}

bool Desktop::tapExists(TapKind kind) const {
  return world_->hasTap(kind);
}

void Desktop::setRelaunchOutcome(RelaunchOutcome outcome) {
  world_->answers().relaunch = outcome;
}

void Desktop::holdNextRelaunch() {
  world_->holdNextRelaunch();
}

bool Desktop::finishRelaunch(RelaunchOutcome outcome) {
  // Taken out before it is completed, so the completion runs with the request no longer held. The
  // outcome given here decides, not the one from setRelaunchOutcome.
  std::optional<World::HeldRelaunch> held = world_->takeHeldRelaunch();
  if (!held) return false;
  completeRelaunch(*world_, held->requester, held->path, outcome, std::move(held->completion));
  return true;
}

bool Desktop::relaunchOutstanding() const {
  return world_->relaunchOutstanding();
}

void Desktop::setProgramStarter(std::function<void(AppHandle)> starter) {
  // An empty starter must not be wrapped: the lambda would count as set, and calling the empty
  // function inside it would throw.
  if (!starter) {
    world_->setRelaunchStarter(nullptr);
    return;
  }
  world_->setRelaunchStarter(
      [this, starter = std::move(starter)](std::int32_t pid) -> Result<AppHandle> {
        auto app = launchProgramProcess(pid);
        if (!app) return app;
        const AppHandle handle = *app;
        // Posted instead of called, so the program starts from its own process's queue after this
        // launch has returned. The process exists, since the launch just succeeded.
        world_->scheduler().post(world_->processes().process(handle)->owner, now(),
                                 [starter, handle] { starter(handle); });
        return app;
      });
}

void Desktop::setProgramDefaults(UserDefaults* defaults) {
  // Kept as a plain pointer without ownership, so the object must outlive the programs that use
  // it.
  programDefaults_ = defaults;
}
void Desktop::setProgramBundle(std::shared_ptr<Bundle> bundle) {
  programBundle_ = std::move(bundle);
}
void Desktop::addLogEcho(LogSink* sink) {
  logEchoes_.push_back(sink);
}

Result<AppHandle> Desktop::launchProgramProcess(std::int32_t pid) {
  UserDefaults* defaults = programDefaults_ ? programDefaults_ : &programMemoryDefaults_;
  // A bundle built below stays local and is not stored in programBundle_, so each launch without a
  // set bundle builds a new one.
  std::shared_ptr<Bundle> bundle = programBundle_;
  if (!bundle) {
    // The resources built with the program, in English whatever the machine's locale, so
    // that a run does not depend on where it runs.
    const std::string path = host::findResourceBundle(host::currentExecutablePath())
                                 .value_or("/Applications/Vespane.app");
    bundle = std::make_shared<host::ProgramBundle>(path, host::ProgramBundleOptions{}, defaults,
                                                   host::LocaleEnvironment{});
  }
  AppParams params;
  params.pid = pid;
  params.bundleID = kVespaneBundleIdentifier;
  params.name = kProgramName;
  // The process lives where its bundle is.
  params.path = bundle->bundlePath();
  // Goes to the processes directly instead of through launchApp, so the given pid is used and no
  // Dock icon is added here.
  auto app = world_->processes().launch(params);
  if (!app) return app;
  // The bundle is moved away here, which is why its path was copied into the parameters first.
  auto program =
      std::make_unique<ProgramProcess>(*world_, *app, defaults, std::move(bundle), logEchoes_);
  // Taken before ownership passes to the world. Moving the unique_ptr does not move the program,
  // so the reference stays valid for attach.
  System& system = program->system();
  world_->adoptProgram(std::move(program));
  appKit_->attach(*app, system);
  return app;
}

System& Desktop::programSystem() {
  // Only after launchProgramProcess, as the header says.
  return world_->currentProgram()->system();
}

const System& Desktop::programSystem() const {
  return world_->currentProgram()->system();
}

bool Desktop::programRunning() const {
  // Unlike programSystem, this may be called before any launch and then returns false.
  const ProgramProcess* program = world_->currentProgram();
  return program && program->running();
}

std::optional<AppHandle> Desktop::programApp() const {
  return appKit_->programApp();
}

void Desktop::activateProgram() {
  appKit_->activateProgram();
}

void Desktop::terminateProgram() {
  // Does nothing when there is no program process.
  if (auto app = programApp()) world_->processes().endProcess(*app);
}

Dock Desktop::dock() const {
  return world_->dock();
}

std::uint64_t Desktop::accessibilityCallCount() const {
  return world_->accessibilityCalls();
}

Journal& Desktop::journal() {
  return world_->journal();
}
const Journal& Desktop::journal() const {
  return world_->journal();
}
host::MemoryLogSink& Desktop::log() {
  return world_->log();
}

}  // namespace vespane::desktop
