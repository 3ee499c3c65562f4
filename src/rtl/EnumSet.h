// A small set of enumeration values stored as bits (bit i for the value i), like a Delphi set type.
#pragma once
#include <cstdint>
#include <initializer_list>

template <typename E, typename Storage = std::uint32_t>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }

    constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
    constexpr void Include(E value) { FBits = static_cast<Storage>(FBits | Bit(value)); }
    constexpr void Exclude(E value) { FBits = static_cast<Storage>(FBits & ~Bit(value)); }
    constexpr bool Empty() const { return FBits == 0; }
    // The raw bits, bit i standing for the enumeration value i.
    constexpr Storage Bits() const { return FBits; }

    constexpr TEnumSet operator+(const TEnumSet& other) const { return FromBits(FBits | other.FBits); }
    constexpr TEnumSet operator*(const TEnumSet& other) const { return FromBits(FBits & other.FBits); }
    constexpr TEnumSet operator-(const TEnumSet& other) const { return FromBits(FBits & ~other.FBits); }
    constexpr bool operator==(const TEnumSet&) const = default;

    static constexpr TEnumSet FromBits(Storage bits) {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }

private:
    static constexpr Storage Bit(E value) { return static_cast<Storage>(Storage{1} << static_cast<unsigned>(value)); }
    Storage FBits = 0;
};
