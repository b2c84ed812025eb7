#pragma once
// Answers the program's message boxes in tests: records each box and returns
// the queued answers in order (then the default answer).
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/MsgBox.h"

struct RecordedBox {
    std::string text, title;
    uint32_t style = 0;
};

class BoxRecorder {
 public:
    BoxRecorder()
    {
        Boxes().clear();
        Answers().clear();
        DefaultAnswer() = IDOK;
        core::MessageBoxHook() = Record;
    }
    static std::vector<RecordedBox>& Boxes()
    {
        static std::vector<RecordedBox> boxes;
        return boxes;
    }
    static std::deque<int>& Answers()
    {
        static std::deque<int> answers;
        return answers;
    }
    static int& DefaultAnswer()
    {
        static int answer = IDOK;
        return answer;
    }

 private:
    static int Record(const std::string& text, const std::string& title, uint32_t style)
    {
        Boxes().push_back({text, title, style});
        if (Answers().empty()) return DefaultAnswer();
        const int a = Answers().front();
        Answers().pop_front();
        return a;
    }
};
