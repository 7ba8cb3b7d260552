// The program's name, build, credit and version, and the texts made of them: the main window's
// captions, the CTCP reply text and the IRC quit message. The IRC session control and the app
// both use them.
#pragma once

#include <string>
#include <string_view>

namespace reporting {

inline constexpr std::string_view kTitle = "Vexmoor";
inline constexpr std::string_view kBuild = "Build 0524";
inline constexpr std::string_view kCredit = "by the Vexmoor developers";
// The release, as the build names it: "0.1.0".
inline constexpr std::string_view kVersion = VEXMOOR_VERSION;
// None yet. While it is empty it is left out of every text below.
inline constexpr std::string_view kHomepage = "";

// At start-up: "Vexmoor Build 0524 CREDIT - not connected".
std::string startupCaption();
// Connected, or a channel left: "... - SERVER".
std::string connectedCaption(std::string_view server);
// "... - SERVER (CHANNEL)".
std::string joinedCaption(std::string_view server, std::string_view channel);
// The session ended: "Vexmoor CREDIT - not connected", without the build.
std::string disconnectedCaption();

// The four CTCP reply texts: title, build, credit and homepage.
std::string ctcpReplyText();
// The IRC real name: title and build.
std::string realName();
// The quit message the disconnect action sends: the homepage, or while there is none
// "Vexmoor VERSION".
std::string quitMessage();

}  // namespace reporting
