// Types shared by the packaging layer and the layers above it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Which project settings file an IDE generation writes beside a package.
enum TCompilerSettingsFormat { csfDOF, csfBDSProj, csfMsBuild };

// Product line to install; one byte, read from config.ini.
enum class TTipoInstalacao : std::uint8_t { None = 0, UniGui = 1, Cloud = 2 };

// A callback taking one text: every line of compiler and IDE-layer output goes through one.
using TTextHandler = std::function<void(const std::wstring&)>;
