#pragma once
// The three pictures of a drag of projector rows over the group tree, keyed
// "NoDrop", "Move" and "Copy", drawn once when first asked for.
#include "ui/Controls.h"

namespace mainwindow {

class DragIcons {
 public:
    const ui::ImageList& List();

 private:
    ui::ImageList m_list;
};

}  // namespace mainwindow
