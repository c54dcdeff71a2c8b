#include "app/VespaneApp.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Alert.hpp"
#include "platform/Bundle.hpp"
#include "platform/EventTaps.hpp"

namespace vespane {

void VespaneAppDelegate::checkAccessibilityAuthorization() {
  bool granted = system_.eventTaps->preflightListenEventAccess();
  if (granted != inputMonitoringWasGranted_) {
    inputMonitoringWasGranted_ = granted;
    // Losing Input Monitoring stops nothing: the tap simply fails its next retry.
    if (granted) monitor_->retryKeyboard();
    refreshMenu();
  }

  bool trusted = system_.accessibility->isProcessTrusted();
  if (trusted == accessibilityWasTrusted_) return;
  accessibilityWasTrusted_ = trusted;
  if (trusted) {
    // Taps created before the grant never see events; a fresh process starts clean.
    restartAfterPermissionGrant();
    return;
  }
  monitor_->stop();
  refreshMenu();
}

void VespaneAppDelegate::restartAfterPermissionGrant() {
  if (restartInProgress_) return;
  restartInProgress_ = true;

  OpenConfiguration configuration;
  configuration.createsNewApplicationInstance = true;
  configuration.activates = false;
  configuration.addsToRecentItems = false;

  std::shared_ptr<Bundle> mainBundle = system_.bundles->mainBundle();
  std::string path = mainBundle ? mainBundle->bundlePath() : std::string();
  // The completion may run on any thread and after the delegate is gone: it touches nothing
  // but the main queue, and the work it posts holds the delegate weakly. The error is not
  // examined; the absence of a new process says enough.
  std::weak_ptr<VespaneAppDelegate> weak = weak_from_this();
  MainQueue* mainQueue = system_.mainQueue;
  system_.workspace->openApplication(
      path, configuration,
      [weak, mainQueue](RunningApplicationRef launched, std::optional<std::string>) {
        mainQueue->async([weak, launched = std::move(launched)] {
          if (auto self = weak.lock()) self->finishRelaunch(launched);
        });
      });
}

void VespaneAppDelegate::finishRelaunch(const RunningApplicationRef& launched) {
  RunningApplicationRef own = system_.workspace->currentApplication();
  bool isAnotherProcess =
      launched && (!own || launched->processIdentifier() != own->processIdentifier());
  if (isAnotherProcess) {
    if (authorizationTimer_) authorizationTimer_->invalidate();
    monitor_->stop();
    system_.application->terminate();
    return;
  }
  // No second process: this one carries on as if nothing happened.
  restartInProgress_ = false;
  if (enabled_) monitor_->start();
  refreshMenu();
}

void VespaneAppDelegate::requestAccessibility() {
  system_.accessibility->isProcessTrustedWithOptions({{"AXTrustedCheckOptionPrompt", true}});
  system_.workspace->openURL(kAccessibilitySettingsURL);
  // The one-second check notices the grant; no rebuild here.
}

void VespaneAppDelegate::requestInputMonitoring() {
  if (system_.eventTaps->requestListenEventAccess()) {
    monitor_->retryKeyboard();
  } else {
    system_.workspace->openURL(kInputMonitoringSettingsURL);
  }
  refreshMenu();
}

void VespaneAppDelegate::showAccessibilityRequired() {
  std::unique_ptr<Alert> alert = system_.alerts->makeAlert();
  alert->messageText = texts_->accessibilityTitle();
  alert->informativeText = texts_->accessibilityMessage();
  alert->addButton(texts_->openSystemSettings());
  alert->addButton(texts_->cancel());
  system_.application->activateIgnoringOtherApps();
  if (alert->runModal() == kAlertFirstButtonReturn) requestAccessibility();
}

}  // namespace vespane
