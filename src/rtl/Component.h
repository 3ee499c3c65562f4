// The component base (the library's TComponent): an optional owner that frees the components it owns.
// A component made with an owner must be made with new; its owner deletes it, and a component deleted
// earlier leaves its owner's list first.
#pragma once
#include <cstddef>
#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
