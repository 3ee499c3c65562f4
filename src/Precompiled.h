// Headers nearly every file of the product includes, compiled once per library (a precompiled header).
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
