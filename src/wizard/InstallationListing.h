// The IDEs found, as /LIST prints them: one line per installation, in the collection's order, its fields
// separated by a tab: the version tag (what /VERSIONS takes), the name the wizard shows (a release it does
// not offer: the product's own name and version, marked so), the root folder, the platforms it builds for
// (of Win32 and Win64) and whether a 64-bit IDE is installed beside the 32-bit one.
#pragma once
#include <string>
#include <vector>

class TBorRADToolInstallations;

std::vector<std::wstring> InstallationListing(const TBorRADToolInstallations& Installations);
