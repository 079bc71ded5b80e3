#pragma once

#include <memory>

#include "http/http_client.h"

namespace tarnwick {

class ApiClient;
class AppPaths;
class AppUpdater;
class AssistantApiService;
class AuthApiService;
class AuthRepositoryImpl;
class EventBus;
class Preferences;
class ProcessRunner;
class ProtectedStore;
class ProviderContainer;
class ScriptDownloader;
class ScriptLocalDatasource;
class ScriptRemoteDatasource;
class ScriptRepositoryImpl;
class SecureDataService;
class TokenManager;
class UrlOpener;
class Clipboard;
class FileRevealer;
class DiagnosticsSource;
class SystemTheme;
class TaskbarProgress;
class UserApiService;
class CaptchaApiService;
class ClientApiService;

// What the service graph needs of the machine: start-up hands in the real ones, tests fakes.
struct PlatformPieces {
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<ProtectedStore> protectedStore;
    std::shared_ptr<AppPaths> paths;
    std::shared_ptr<ProcessRunner> processes;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<FileRevealer> fileRevealer;
    std::shared_ptr<SystemTheme> systemTheme;  // none: the theme stays as it was set
    std::shared_ptr<TaskbarProgress> taskbar;  // none: a taskbar button nobody sees
    HttpClientOptions http;                    // the gateway base URL and the API's time-outs
    QString preferencesFile;                   // the preferences' file, for the diagnostics
};

// The long-lived service objects; they live until the process ends.
struct ServiceGraph {
    std::shared_ptr<SecureDataService> secureDataService;
    std::shared_ptr<TokenManager> tokenManager;
    std::shared_ptr<EventBus> eventBus;
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<AuthApiService> authApiService;
    std::shared_ptr<AssistantApiService> assistantApiService;
    std::shared_ptr<UserApiService> userApiService;
    std::shared_ptr<CaptchaApiService> captchaApiService;
    std::shared_ptr<ClientApiService> clientApiService;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<ScriptRemoteDatasource> scriptRemoteDatasource;
    std::shared_ptr<ScriptLocalDatasource> scriptLocalDatasource;
    std::shared_ptr<ScriptDownloader> scriptDownloader;
    std::shared_ptr<ScriptRepositoryImpl> scriptRepository;
    std::shared_ptr<AppUpdater> appUpdater;
    std::shared_ptr<DiagnosticsSource> diagnostics;
    // The taskbar button's progress, driven by the download states of the library and the
    // update notifier.
    std::shared_ptr<TaskbarProgress> taskbarProgress;
};

// Takes the device identity's store, builds the graph in its fixed order, queues the clean-up of
// pending deletions and hands the shared objects to the container. The one place a new service is
// wired.
ServiceGraph createProviderOverrides(ProviderContainer& container, const PlatformPieces& platform);

}  // namespace tarnwick
