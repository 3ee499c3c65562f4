/*
 * Turns a PE file into a list of imported functions, regular ones first and delay-loaded ones
 * after. The whole file is held as bytes, and its section table must be read before a relative
 * address can be resolved to a file offset. For each delay-load descriptor the names are appended
 * to the result first, and a second pass over the same tail of the list then judges the address
 * slots, so the order of those two steps matters. Reads go through bounds checks that throw, so a
 * truncated file ends in an exception and not in a partial list.
 */
#include "PeImports.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "TestSupport.h"

namespace {

// Addresses are resolved against the file as it lies on disk, not as loaded. Until SetSections has
// run there are no sections: Offset then throws for any address and IsCode answers false.
class TImage {
public:
    explicit TImage(const std::string& bytes) : FBytes(bytes.begin(), bytes.end()) {}

    template <typename T>
    T At(size_t offset) const {
        // Subtracting from the size, not adding to the offset, keeps a huge offset from wrapping
        // round. In a 100-byte file a 4-byte read passes at 96 and throws at 97.
        if (offset > FBytes.size() || FBytes.size() - offset < sizeof(T)) throw std::runtime_error("read past the end of the file");
        T value;
        // Copied out because a file offset need not be aligned for T.
        std::memcpy(&value, FBytes.data() + offset, sizeof(T));
        return value;
    }

    std::string StringAt(size_t offset) const {
        if (offset >= FBytes.size()) throw std::runtime_error("name past the end of the file");
        const auto begin = FBytes.begin() + static_cast<std::ptrdiff_t>(offset);
        // The terminator must lie within the file; a name that starts with the terminator comes
        // back empty.
        const auto end = std::find(begin, FBytes.end(), '\0');
        if (end == FBytes.end()) throw std::runtime_error("unterminated name");
        return std::string(begin, end);
    }

    size_t Size() const { return FBytes.size(); }

    // Appends, so it is to run once per image, as ReadHeaders does. File order is kept because
    // COFF symbols refer to sections by their position.
    void SetSections(size_t first, unsigned count) {
        for (unsigned i = 0; i < count; ++i) FSections.push_back(At<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER)));
    }

    // Whether a relative virtual address lies in a section that holds code.
    bool IsCode(unsigned long long rva) const {
        for (const auto& s : FSections) {
            // The larger size counts, so data is still found in a section whose virtual size is
            // zero or below its raw size.
            const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) return (s.Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
        }
        return false;
    }

    // The file offset of a relative virtual address.
    size_t Offset(DWORD rva) const {
        for (const auto& s : FSections) {
            const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
            // With a section at address 0x2000 whose data starts at file offset 0x600, address
            // 0x2010 gives offset 0x610.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::runtime_error("address outside every section");
    }

    const std::vector<IMAGE_SECTION_HEADER>& Sections() const { return FSections; }

private:
    std::vector<char> FBytes;
    std::vector<IMAGE_SECTION_HEADER> FSections;
};

// The names of one module's thunk table: 4-byte entries in PE32, 8-byte entries in PE32+.
// Old-style delay-load tables hold virtual addresses instead of relative ones: base is then the image base.
void ReadThunks(const TImage& image, bool is64, DWORD thunkRva, const std::string& module, bool delayed,
                unsigned long long base, std::vector<TPeImport>& imports) {
    // The table carries no count: a zero entry ends it, and without one the reads stop at the
    // latest by throwing at the end of the file.
    for (size_t offset = image.Offset(thunkRva);; offset += is64 ? 8 : 4) {
        const unsigned long long thunk = is64 ? image.At<unsigned long long>(offset) : image.At<DWORD>(offset);
        if (thunk == 0) break;
        const unsigned long long ordinalFlag = is64 ? IMAGE_ORDINAL_FLAG64 : IMAGE_ORDINAL_FLAG32;
        TPeImport import{module, {}, delayed};
        // The top bit marks an import by ordinal: 0x80000011 in PE32 becomes "#17". Otherwise the
        // entry leads to a 2-byte hint and then the name: 0x405010 with a base of 0x400000 gives
        // address 0x5010, the name starting at 0x5012.
        if (thunk & ordinalFlag)
            import.Function = "#" + std::to_string(thunk & 0xFFFF);
        else
            import.Function = image.StringAt(image.Offset(static_cast<DWORD>(thunk - base)) + sizeof(WORD));  // after the hint
        imports.push_back(std::move(import));
    }
}

// A delay-load table's address slots hold virtual addresses (of the stubs) in the image as linked.
void ReadDelaySlots(const TImage& image, bool is64, DWORD slotsRva, unsigned long long imageBase, size_t first,
                    std::vector<TPeImport>& imports) {
    size_t offset = image.Offset(slotsRva);
    // Slots run parallel to the names just read, so slot n belongs to entry first + n; entries of
    // earlier modules stay untouched.
    for (size_t i = first; i < imports.size(); ++i, offset += is64 ? 8 : 4) {
        const unsigned long long slot = is64 ? image.At<unsigned long long>(offset) : image.At<DWORD>(offset);
        // The comparison comes first because the subtraction is unsigned and would wrap for a slot
        // of 0. With a base of 0x140000000, slot 0x140001500 is looked up as address 0x1500.
        imports[i].SlotPointsToCode = slot > imageBase && image.IsCode(slot - imageBase);
    }
}

// The headers of a PE file: the file header and where the optional header starts.
struct THeaders {
    IMAGE_FILE_HEADER File{};
    size_t Optional = 0;
};

// Also fills the image's section list, which is why the image is not const.
THeaders ReadHeaders(TImage& image) {
    const auto dos = image.At<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) throw std::runtime_error("no MZ header");
    // A negative offset becomes a huge one here, which At then rejects.
    const size_t nt = static_cast<size_t>(dos.e_lfanew);
    if (image.At<DWORD>(nt) != IMAGE_NT_SIGNATURE) throw std::runtime_error("no PE signature");
    THeaders headers;
    headers.File = image.At<IMAGE_FILE_HEADER>(nt + sizeof(DWORD));
    headers.Optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    // The section table follows the optional header, whose length differs between PE32 and PE32+
    // and is therefore taken from the file header.
    image.SetSections(headers.Optional + headers.File.SizeOfOptionalHeader, headers.File.NumberOfSections);
    return headers;
}

// The relative addresses of the delay-load descriptors that the COFF symbol table of a PE file names
// (symbols __DELAY_IMPORT_DESCRIPTOR_<library>, which dlltool's delay-import libraries define).
std::vector<DWORD> DelayDescriptorsFromSymbols(const std::wstring& path) {
    // Addresses, not file offsets, are returned, because the symbols may come from a separate
    // debug file whose layout on disk differs from the image's.
    TImage file(TestSupport::ReadFileBytes(path));
    const THeaders headers = ReadHeaders(file);
    std::vector<DWORD> rvas;
    const size_t table = headers.File.PointerToSymbolTable, count = headers.File.NumberOfSymbols;
    if (table == 0) return rvas;
    // The string table directly follows the symbols, and long-name offsets count from its start.
    const size_t strings = table + count * IMAGE_SIZEOF_SYMBOL;
    static const std::string prefix = "__DELAY_IMPORT_DESCRIPTOR_";
    for (size_t i = 0; i < count; ++i) {
        const size_t at = table + i * IMAGE_SIZEOF_SYMBOL;
        // A short name fills up to 8 bytes and has no terminator when it uses them all. Four
        // leading zero bytes mean a long name instead, with its string table offset in the next
        // four.
        const auto shortBytes = file.At<std::array<char, 8>>(at);
        const std::string shortName(shortBytes.data(), strnlen(shortBytes.data(), shortBytes.size()));
        const DWORD zeroes = file.At<DWORD>(at), longOffset = file.At<DWORD>(at + 4);
        const std::string name = zeroes == 0 ? file.StringAt(strings + longOffset) : shortName;
        const DWORD value = file.At<DWORD>(at + 8);
        const short section = file.At<short>(at + 12);
        const unsigned char auxiliary = file.At<unsigned char>(at + 17);
        // Section numbers start at 1; zero and negative ones mark undefined, absolute or debugging
        // symbols, which have no address in a section.
        if (name.rfind(prefix, 0) == 0 && section > 0 && static_cast<size_t>(section) <= file.Sections().size())
            rvas.push_back(file.Sections()[static_cast<size_t>(section) - 1].VirtualAddress + value);
        // Auxiliary records take up symbol slots and are part of the count; unskipped, their raw
        // bytes would be read as symbols. With two of them the loop moves on by three.
        i += auxiliary;
    }
    return rvas;
}

}  // namespace

TPeImports ReadPeImports(const std::wstring& path, const std::wstring& symbolsPath) {
    TImage image(TestSupport::ReadFileBytes(path));
    const size_t optional = ReadHeaders(image).Optional;
    const WORD magic = image.At<WORD>(optional);
    TPeImports result;
    IMAGE_DATA_DIRECTORY importDir{}, delayDir{};
    unsigned long long imageBase = 0;
    // The magic number decides the layout, since the fields after it differ in size and position
    // between the two kinds.
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        const auto header = image.At<IMAGE_OPTIONAL_HEADER64>(optional);
        result.Is64Bit = true;
        imageBase = header.ImageBase;
        importDir = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        delayDir = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        const auto header = image.At<IMAGE_OPTIONAL_HEADER32>(optional);
        imageBase = header.ImageBase;
        importDir = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        delayDir = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    } else {
        throw std::runtime_error("unknown optional header");
    }

    if (importDir.VirtualAddress != 0) {
        for (size_t at = image.Offset(importDir.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto descriptor = image.At<IMAGE_IMPORT_DESCRIPTOR>(at);
            if (descriptor.Name == 0) break;
            const std::string module = image.StringAt(image.Offset(descriptor.Name));
            // The lookup table keeps the names; a binder may have overwritten the address table.
            const DWORD thunks = descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
            ReadThunks(image, result.Is64Bit, thunks, module, false, 0, result.Imports);
        }
    }
    // Each descriptor once: from the directory (a table ended by an empty entry) and from the symbols.
    std::vector<size_t> descriptors;
    if (delayDir.VirtualAddress != 0) {
        for (size_t at = image.Offset(delayDir.VirtualAddress);; at += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
            if (image.At<IMAGE_DELAYLOAD_DESCRIPTOR>(at).DllNameRVA == 0) break;
            descriptors.push_back(at);
        }
    }
    // With no separate symbol file, the image's own symbol table is searched.
    for (const DWORD rva : DelayDescriptorsFromSymbols(symbolsPath.empty() ? path : symbolsPath)) {
        const size_t at = image.Offset(rva);
        // Both sources are compared as file offsets, so a descriptor found twice is not listed
        // twice.
        if (std::find(descriptors.begin(), descriptors.end(), at) == descriptors.end()) descriptors.push_back(at);
    }
    for (const size_t at : descriptors) {
        const auto descriptor = image.At<IMAGE_DELAYLOAD_DESCRIPTOR>(at);
        // Bit 0 set means the descriptor's fields are relative addresses. Clear, they include the
        // image base: 0x406000 with a base of 0x400000 stands for 0x6000.
        const unsigned long long base = (descriptor.Attributes.AllAttributes & 1) ? 0 : imageBase;
        const std::string module = image.StringAt(image.Offset(static_cast<DWORD>(descriptor.DllNameRVA - base)));
        // Marks where this module's entries begin, so that ReadDelaySlots fills in just those.
        const size_t first = result.Imports.size();
        ReadThunks(image, result.Is64Bit, static_cast<DWORD>(descriptor.ImportNameTableRVA - base), module, true, base,
                   result.Imports);
        // The real image base is passed even when the descriptor is relative, because the slots'
        // contents are virtual addresses in either style.
        ReadDelaySlots(image, result.Is64Bit, static_cast<DWORD>(descriptor.ImportAddressTableRVA - base), imageBase,
                       first, result.Imports);
    }
    return result;
}
