// Base of the objects an installation creates on first use and owns (such as its package registry view).
#pragma once

class TBorRADToolInstallation;

class TBorRADToolInstallationObject {
public:
    explicit TBorRADToolInstallationObject(TBorRADToolInstallation& AInstallation) : FInstallation(AInstallation) {}
    virtual ~TBorRADToolInstallationObject() = default;
    TBorRADToolInstallationObject(const TBorRADToolInstallationObject&) = delete;
    TBorRADToolInstallationObject& operator=(const TBorRADToolInstallationObject&) = delete;

    TBorRADToolInstallation& Installation() const { return FInstallation; }

protected:
    TBorRADToolInstallation& FInstallation;
};
