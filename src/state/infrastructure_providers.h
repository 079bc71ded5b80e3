#pragma once

#include "event_bus.h"
#include "provider_container.h"

namespace tarnwick {

class ApiClient;
class AppUpdater;
class Preferences;
class AuthRepository;
class ScriptRepository;
class CaptchaApiService;
class ClientApiService;
class UserApiService;
class UrlOpener;
class Clipboard;
class FileRevealer;
class SystemTheme;
class Clock;
class DiagnosticsSource;
class TaskbarProgress;

// The shared long-lived objects. None of these has a usable default: start-up overrides them
// with the instances of its service graph.
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<AuthRepository> authRepositoryProvider;
extern const Provider<ScriptRepository> scriptRepositoryProvider;
extern const Provider<CaptchaApiService> captchaApiServiceProvider;
extern const Provider<UserApiService> userApiServiceProvider;
extern const Provider<ClientApiService> clientApiServiceProvider;

// The process-wide preferences store and the client's updater, made at start-up.
extern const Provider<Preferences> preferencesProvider;
extern const Provider<AppUpdater> appUpdaterProvider;
// The system's link opener, made at start-up.
extern const Provider<UrlOpener> urlOpenerProvider;
extern const Provider<Clipboard> clipboardProvider;
// The system's file manager, for "打开所在文件夹"; made at start-up.
extern const Provider<FileRevealer> fileRevealerProvider;
// The system's light or dark setting, made at start-up; without it the theme stays as set.
extern const Provider<SystemTheme> systemThemeProvider;

// What 设置 → 诊断信息 shows and exports, made at start-up.
extern const Provider<DiagnosticsSource> diagnosticsSourceProvider;

// The clock that deadlines and countdowns count against: the system's unless a test hands in
// one it moves by hand.
extern const Provider<Clock> clockProvider;

// The main window's taskbar button: start-up hands in the Windows one; elsewhere (and in
// tests that hand in none) a progress nobody sees.
extern const Provider<TaskbarProgress> taskbarProgressProvider;

// Overridden at start-up with the bus the ApiClient raises its events on; without the
// override, a fresh bus of its own.
extern const Provider<EventBus> eventBusProvider;

}  // namespace tarnwick
