// Multi-line read-only text pane that lines are appended to.
#pragma once
#include <string>
#include <vector>

#include "ui/Container.h"

namespace ui {

struct TMemoArgs {
    TControlArgs Common{};
};

class TMemo : public TControl {
public:
    static TMemo* Create(TContainer& parent, const TMemoArgs& args);

    // Appends one entry; line breaks inside it (CR LF, lone CR or lone LF) show as several lines.
    void AddLine(std::wstring_view line);
    void Clear();
    // The memo's lines as shown.
    std::vector<std::wstring> Lines() const;

protected:
    TMemo() = default;
    HBRUSH ParentCtlColor(HDC dc) override;

private:
    int FEntries = 0;
    // Windowless: the lines as they would show.
    std::vector<std::wstring> FWindowlessLines;
};

}  // namespace ui
