/*
 * Fills in a fixed, small form spec and loads it, so a test needs only a class name and its own
 * handlers.
 */
#pragma once
// A bare form for driving the toolkit with messages.
#include <string>

#include "ui/Form.h"

class UiTestForm : public ui::Form {
 public:
    explicit UiTestForm(const char* className = "KestruneUiTestForm") { m_spec.className = className; }
    // Unloads first, since ui::Form reports a form destroyed while loaded.
    ~UiTestForm() override { Unload(); }
    bool Open(bool dialogKeys = false, bool keyPreview = false)
    {
        m_spec.caption = "test";
        m_spec.width = 640;
        m_spec.height = 480;
        m_spec.x = 10;
        m_spec.y = 10;
        m_spec.dialogKeys = dialogKeys;
        m_spec.keyPreview = keyPreview;
        return Load(m_spec);
    }
    ui::FormSpec m_spec;
};
