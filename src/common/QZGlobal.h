// Unit QZ.Global: the maker's general helpers. TGlobal is one class of class-level routines; its
// routines are grouped by concern in separate headers, each a base of TGlobal, so that
// TGlobal::Routine(...) reaches every one of them.
#pragma once
#include "common/GlobalDatabase.h"
#include "common/GlobalDates.h"
#include "common/GlobalFiles.h"
#include "common/GlobalText.h"

// One base per line: add a concern's class as a further line.
class TGlobal
    : public TGlobalDates
    , public TGlobalFiles
    , public TGlobalText
    , public TGlobalDatabase
{};
