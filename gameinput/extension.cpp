#include "extension.h"

#include <exception>
#include <new>
#include <string>

WRAPPER_EXT_EXPORT IExtension* WrapperExtInit(IWrapperHost* host) {
    // Nothing may escape into the host: without memory for the object the
    // host gets null and no call has been made on it.
    auto* extension = new (std::nothrow) WrapperExtension(host);
    if (extension == nullptr) {
        return nullptr;
    }
    try {
        host->SetStartupOption(kStartupOption);
        host->SetComponentName(kComponentName);
        extension->Log("Loaded extension", LogLevel::Info);
    } catch (...) {
        extension->LogUnexpectedFailure();
    }
    return extension;  // never destroyed: the host keeps it for the life of the process
}

// Every host call first does what has fallen due, then its own work.

void WrapperExtension::Shutdown() {
    try {
        RunDueEffects();
        reportForm = ReportForm::Plain;
        StopInput();
    } catch (...) {
        LogUnexpectedFailure();
    }
}

void WrapperExtension::HandlePageMessage(const char* messageId, std::uint64_t paramCount,
                                         const MessageParam* params, double asyncId) {
    try {
        RunDueEffects();
        DispatchPageMessage(messageId, paramCount, params, asyncId);
    } catch (...) {
        LogUnexpectedFailure();
    }
}

void WrapperExtension::SetHostHandle(void* handle) {
    hostHandle = handle;
    try {
        RunDueEffects();
    } catch (...) {
        LogUnexpectedFailure();
    }
}

void WrapperExtension::OnHostNotification() {
    try {
        RunDueEffects();
    } catch (...) {
        LogUnexpectedFailure();
    }
}

void WrapperExtension::LogUnexpectedFailure() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& failure) {
            Log(std::string("Unexpected failure: ") + failure.what(), LogLevel::Error);
        } catch (...) {
            Log("Unexpected failure: unknown exception", LogLevel::Error);
        }
    } catch (...) {
        // Not even the line could be written (memory is gone); the host goes on.
    }
}
