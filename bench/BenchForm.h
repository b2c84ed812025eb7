/*
 * Keeps a window class name and a position choice, and makes the 1000 by 700 window only when Open
 * is called; its destructor unloads it.
 */
#pragma once
// The plain window a benchmark puts its controls on.
#include <string>

#include "ui/Form.h"

namespace bench {

class BenchForm : public ui::Form {
 public:
    explicit BenchForm(std::string className, bool atOrigin = false)
        : m_className(std::move(className)), m_atOrigin(atOrigin)
    {
    }
    // Members are destroyed after this body, so m_className still exists while Unload runs.
    ~BenchForm() override { Unload(); }
    bool Open()
    {
        ui::FormSpec spec;
        spec.className = m_className.c_str();
        spec.width = 1000;
        spec.height = 700;
        if (m_atOrigin) {
            spec.x = 0;
            spec.y = 0;
        }
        return Load(spec);
    }

 private:
    std::string m_className;
    bool m_atOrigin;
};

}  // namespace bench
