#pragma once
// The updater facility as the page sees it: the shell calls updater|check and
// updater|download_and_install over the core's updater, which the router runs
// on threads of their own (the shell call table says so), so the window and
// the tray never wait on the network. Download events reach the page as
// "updater://download" events tagged with the id the page chose.

#include <functional>
#include <memory>

#include "core/config/shell_config.h"
#include "core/updater/updater.h"
#include "shell/page_channel.h"
#include "shell/shell_calls.h"

namespace qz::shell {

// The event that carries download progress to the page's update object.
inline constexpr const char* kUpdaterDownloadEvent = "updater://download";

// Adds the updater's calls to `calls`. `leave` ends the program as the
// tray's Quit does; it runs once an installer has started.
void registerUpdaterFacility(ShellCalls& calls, const core::ShellConfig& config,
                             const PageChannel::EventSender& emitEvent, std::function<void()> leave);

}  // namespace qz::shell
