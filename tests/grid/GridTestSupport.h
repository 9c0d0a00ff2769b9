#pragma once

// Helpers shared by the widget tests of the grid layer: a shown and active window, and a message
// sink that records instead of showing a box.
#include "RecordingSink.h"
#include "store/MessageSink.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace gridtest {

using RecordingSink = ::RecordingSink;

// A top-level window holding the given widgets one below the other, shown and active, so that
// focus and key events behave as on a desktop.
class TestWindow : public QWidget {
public:
    TestWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    template <typename W>
    W* Add(std::unique_ptr<W> widget)
    {
        W* raw = widget.release();
        layout()->addWidget(raw);
        return raw;
    }

    bool ShowActive(int width = 640, int height = 480)
    {
        resize(width, height);
        show();
        activateWindow();
        return QTest::qWaitForWindowExposed(this) && QTest::qWaitForWindowActive(this);
    }
};

} // namespace gridtest
