// Unit QZ.Global: the maker's general helpers. TGlobal is one class of class-level routines; its
// routines are grouped by concern in separate headers, each a base of TGlobal, so that
// TGlobal::Routine(...) reaches every one of them.
#pragma once
