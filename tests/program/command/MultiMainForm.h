#pragma once
// The main list a multi operation reads its selection from: a window of our
// own with a five-column list whose rows are tagged with their record.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "ui/Form.h"
#include "ui/ListView.h"

class MultiMainForm : public ui::Form {
 public:
    ~MultiMainForm() override { Unload(); }
    bool Open()
    {
        ui::FormSpec spec;
        spec.className = "KestruneMultiTestMain";
        spec.caption = "main";
        spec.width = 600;
        spec.height = 400;
        spec.x = 0;
        spec.y = 0;
        if (!Load(spec)) return false;
        list.Create(*this, 100, 0, 0, 600, 400);
        const char* heads[] = {"Name", "Device", "Setting", "Kind", "Port"};
        for (int c = 0; c < 5; ++c)
            list.AddColumn("K" + std::to_string(c), heads[c], 100, c == 4 ? LVCFMT_RIGHT : LVCFMT_LEFT);
        return true;
    }
    ui::ListView list;
};
