// The batch file npm (cmd-shim 8) writes as codex.cmd beside the global
// node_modules folder of @openai/codex, byte for byte, for tests of how a
// Windows launch finds codex's entry script.
#pragma once

#include <string_view>

namespace morvane::testing {

inline constexpr std::string_view kNpmCodexShim =
    "@ECHO off\r\n"
    "GOTO start\r\n"
    ":find_dp0\r\n"
    "SET dp0=%~dp0\r\n"
    "EXIT /b\r\n"
    ":start\r\n"
    "SETLOCAL\r\n"
    "CALL :find_dp0\r\n"
    "\r\n"
    "IF EXIST \"%dp0%\\node.exe\" (\r\n"
    "  SET \"_prog=%dp0%\\node.exe\"\r\n"
    ") ELSE (\r\n"
    "  SET \"_prog=node\"\r\n"
    "  SET PATHEXT=%PATHEXT:;.JS;=;%\r\n"
    ")\r\n"
    "\r\n"
    "endLocal & goto #_undefined_# 2>NUL || title %COMSPEC% & \"%_prog%\"  "
    "\"%dp0%\\node_modules\\@openai\\codex\\bin\\codex.js\" %*\r\n";

// The entry script it names, relative to its own folder.
inline constexpr std::string_view kNpmCodexEntry = "node_modules\\@openai\\codex\\bin\\codex.js";

}  // namespace morvane::testing
