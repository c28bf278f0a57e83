/*
 * Exercises the widget core: shortcut words, colours and fonts, action updates and shortcut
 * routing, update locks, posted calls, image loading and image lists. Most tests build small
 * widgets on the stack, drive them with synthetic keys and then run the event loop by hand,
 * because idle updates, posted calls and focus changes take effect there. Counters captured by the
 * handlers record how often something ran, and are reset after the setup events have been drained.
 * Tests that start a worker thread wait for it before they use its result. The icon theme test
 * changes an environment variable of the process and puts it back at its end.
 */
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/UpdateLock.h"
#include "platform/Thread.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QBackingStore>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace harlock;

namespace {

// The global-shortcut defaults with the words they store.
struct ShortCutCase {
    const char* text;
    TShortCut word;
};

// The low byte of a word is the key code and the high bits are modifiers: 0x2000 Shift, 0x4000
// Ctrl, 0x8000 Alt. Shift+Alt+R is therefore 0x2000 + 0x8000 + 0x52 = 0xA052. One entry spells its
// modifiers as Ctrl+Shift, so parsing has to accept them in either order.
const ShortCutCase kGlobalDefaults[] = {
    {"Ctrl+Alt+0", 0xC030},   {"F6", 0x75},            {"Ctrl+F6", 0x4075},      {"Ctrl+Alt+D", 0xC044},
    {"Shift+Ctrl+C", 0x6043}, {"Shift+Ctrl+D", 0x6044}, {"Shift+Alt+R", 0xA052},  {"Shift+Alt+U", 0xA055},
    {"F5", 0x74},             {"Ctrl+F", 0x4046},       {"F3", 0x72},             {"Ctrl+N", 0x404E},
    {"Ctrl+O", 0x404F},       {"Shift+Del", 0x202E},    {"Ctrl+R", 0x4052},       {"Shift+Ctrl+F", 0x6046},
    {"F12", 0x7B},            {"Shift+F12", 0x207B},    {"Shift+Ctrl+M", 0x604D}, {"Shift+Ctrl+S", 0x6053},
    {"Shift+F9", 0x2078},     {"Ctrl+Alt+F", 0xC046},   {"Shift+Ctrl+T", 0x6054}, {"F11", 0x7A},
    {"Shift+Alt+Del", 0xA02E}, {"Shift+Ctrl+Del", 0x602E}, {"Ctrl+F2", 0x4071},   {"Ctrl+Alt+B", 0xC042},
    {"F9", 0x78},             {"Alt+F9", 0x8078},       {"Ctrl+Alt+F9", 0xC078},  {"Ctrl+Alt+C", 0xC043},
    {"Ctrl+Alt+R", 0xC052},   {"Ctrl+Alt+I", 0xC049},   {"Shift+Ctrl+E", 0x6045}, {"Ctrl+I", 0x4049},
    {"Shift+Ctrl+0", 0x6030}, {"Ctrl+B", 0x4042},       {"Ctrl+Q", 0x4051},       {"Ctrl+Ins", 0x402D},
    {"Shift+Ins", 0x202D},    {"Shift+Ctrl+V", 0x6056}, {"Ctrl+Alt+W", 0xC057},   {"Ctrl+F9", 0x4078},
    {"Ctrl+D", 0x4044},       {"F8", 0x77},             {"Ctrl+P", 0x4050},       {"F4", 0x73},
    {"Ctrl+F7", 0x4076},      {"Shift+F5", 0x2074},     {"F10", 0x79},            {"Ctrl+T", 0x4054},
    {"Shift+F8", 0x2077},     {"Shift+F11", 0x207A},    {"Ctrl+Space", 0x4020},   {"Ctrl+Shift+A", 0x6041},
    {"Ctrl+U", 0x4055},
};

} // namespace

TEST(ShortCuts, GlobalDefaultsConvertBothWays)
{
    for (const ShortCutCase& c : kGlobalDefaults) {
        SCOPED_TRACE(c.text);
        const TShortCut word = TextToShortCut(QString::fromLatin1(c.text));
        EXPECT_EQ(word, c.word);
        // The word goes through a Qt key sequence and back. The emptiness check comes first
        // because an empty sequence would make the comparison after it meaningless.
        const QKeySequence seq = ShortCutToKeySequence(word);
        ASSERT_FALSE(seq.isEmpty());
        EXPECT_EQ(KeySequenceToShortCut(seq), word);
        // Written in the platform's order, read back the same.
        EXPECT_EQ(TextToShortCut(ShortCutToText(word)), word);
    }
    // The loop compares words and never looks at the written text or the sequence itself, so one
    // of each is pinned here.
    EXPECT_EQ(ShortCutToText(0x6043), QStringLiteral("Shift+Ctrl+C"));
    EXPECT_EQ(ShortCutToKeySequence(0x4071), QKeySequence(Qt::CTRL | Qt::Key_F2));
}

TEST(ShortCuts, KeysWithoutCounterpartAndPad)
{
    // A modifier without a key and an unknown modifier both void the whole text; the second must
    // not shrink to a plain Q.
    EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+")), scNone);
    EXPECT_EQ(TextToShortCut(QStringLiteral("Hyper+Q")), scNone);
    // 0x40FF is Ctrl with key code 0xFF. With no Qt key for that code the result is empty, not a
    // sequence of the modifier alone.
    EXPECT_TRUE(ShortCutToKeySequence(0x40FF).isEmpty());
    // Numeric pad digits keep their own codes.
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_5)), 0x65);
    EXPECT_EQ(KeyCombinationToShortCut(QKeyCombination(Qt::Key_5)), 0x35);
    // Names are matched without regard to case, and the long form "delete" gives the same code as
    // "Del": 0x4000 + 0x2E.
    EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+delete")), 0x402E);
}

TEST(Colors, SystemColorsResolveToPaletteRoles)
{
    // Each role gets a colour of its own, so a lookup that lands on the wrong role cannot pass by
    // chance.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clWindow, &palette), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clBtnFace, &palette), QColor(4, 5, 6));
    // The top bit marks a system colour and the low bits hold its index; index 13 resolves to the
    // highlight role.
    EXPECT_EQ(ColorToQColor(TColor(0x8000000D), &palette), QColor(7, 8, 9));
    // Plain colours keep red in the lowest byte: 0x00FF8040 is blue FF, green 80, red 40. Reading
    // it as RGB would swap red and blue.
    EXPECT_EQ(ColorToQColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    // A system colour whose index has no role gives an invalid QColor, which callers can tell
    // apart from black.
    EXPECT_FALSE(ColorToQColor(TColor(0x800000FF)).isValid());
    EXPECT_EQ(QColorToColor(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
}

TEST(Fonts, DesignFontsAreSubstitutedAndSizesKept)
{
    TFont font;
    font.Name = "Tahoma";
    // A negative size is a height in pixels, so -11 becomes pixel size 11; a positive one is in
    // points, as the 8 on the way back shows.
    font.Size = -11;
    font.Style = TFont::fsBold;
    const QFont f = FontToQFont(font);
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_TRUE(f.bold());
    // QFont keeps its substitutes for the whole process. All three families must have one by now,
    // although only Tahoma has been converted here.
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("Tahoma")).isEmpty());
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("Courier New")).isEmpty());
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("Times New Roman")).isEmpty());
    TFont back;
    QFont points(QStringLiteral("MS Sans Serif"), 8);
    QFontToFont(points, back);
    EXPECT_EQ(back.Size, 8);
}

TEST(Properties, TagAndControlClassName)
{
    QWidget w;
    // The largest signed 32-bit number must come back unchanged.
    SetTag(&w, 2147483647);
    EXPECT_EQ(GetTag(&w), 2147483647);
    TAction action(nullptr, QStringLiteral("aRefresh"));
    EXPECT_EQ(ControlClassName(&action), QStringLiteral("TAction"));
    // The localizer reaches Caption and Hint by name.
    action.setProperty("Caption", QStringLiteral("&Refresh"));
    action.setProperty("Hint", QStringLiteral("Refresh"));
    // setProperty accepts any name and silently makes a dynamic property of an undeclared one, so
    // the check reads QAction's own getters to prove that the names are connected.
    EXPECT_EQ(action.text(), QStringLiteral("&Refresh"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Refresh"));
}

TEST(IdleUpdater, OncePerIdleBeforeMenusAndNotForHiddenWindows)
{
    QWidget shown;
    shown.show();
    QWidget hidden;
    // The two lists differ in whether their widget is shown; the list on the hidden one must never
    // be asked.
    auto* visibleList = new TActionList(&shown, QStringLiteral("alShown"));
    auto* hiddenList = new TActionList(&hidden, QStringLiteral("alHidden"));
    int visibleCalls = 0;
    int hiddenCalls = 0;
    visibleList->OnUpdate = [&](QAction*, bool& handled) {
        ++visibleCalls;
        handled = true;
    };
    hiddenList->OnUpdate = [&](QAction*, bool&) { ++hiddenCalls; };
    // Showing the window brings events and updates of its own. They are drained here and the count
    // reset, so that what follows is counted from zero.
    QCoreApplication::processEvents();
    visibleCalls = 0;

    // A burst of input waiting in the queue is one idle period.
    for (int i = 0; i < 5; ++i) {
        // Posting instead of sending keeps all ten events in the queue, so a single pass of the
        // loop takes them together. The queue owns the posted events and deletes them.
        QCoreApplication::postEvent(&shown, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(&shown, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleCalls, 1);
    EXPECT_EQ(hiddenCalls, 0);

    // Then the next input arms the next one.
    QTest::keyClick(&shown, Qt::Key_C);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleCalls, 2);

    // Showing a menu runs the update before it appears, without waiting for idle.
    QMenu menu(&shown);
    menu.addAction(QStringLiteral("x"));
    // No events are processed between the popup and the check, so the third update must have
    // happened inside the popup call itself.
    menu.popup(QPoint(10, 10));
    EXPECT_EQ(visibleCalls, 3);
    menu.hide();
    EXPECT_EQ(hiddenCalls, 0);
}

TEST(IdleUpdater, ActionHandlersRunWhenListDoesNotHandle)
{
    QWidget form;
    form.show();
    TActionList list(&form);
    // This list has no OnUpdate handler, which leaves the update to the action's own handler.
    TAction* a = list.Add(QStringLiteral("aOne"), QStringLiteral("One"));
    bool enable = false;
    a->OnUpdate = [&](TAction* self) { self->setEnabled(enable); };
    // UpdateAll runs the handlers before it returns, so the state can be checked without a turn of
    // the event loop.
    TIdleUpdater::Instance()->UpdateAll();
    EXPECT_FALSE(a->isEnabled());
    enable = true;
    TIdleUpdater::Instance()->UpdateAll();
    EXPECT_TRUE(a->isEnabled());
}

// Timers elsewhere (a run's results arriving hundreds of times a second) update the actions
// at most every kBackgroundInterval ms; input updates them at once.
TEST(IdleUpdater, BackgroundTimersUpdateAtMostEveryIntervalInputAtOnce)
{
    QWidget form;
    form.show();
    TActionList list(&form);
    TAction* a = list.Add(QStringLiteral("aCounted"), QStringLiteral("Counted"));
    int updates = 0;
    a->OnUpdate = [&](TAction*) { ++updates; };
    // Use up the updates caused by showing the form before the count starts.
    TIdleUpdater::Instance()->UpdateAll();
    QCoreApplication::processEvents();
    updates = 0;
    QObject ticker;
    QElapsedTimer elapsed;
    elapsed.start();
    int ticks = 0;
    // The ticker is a plain QObject that ignores its timer events; they serve to wake the loop
    // about once a millisecond, as background work would.
    const int timer = ticker.startTimer(1);
    while (elapsed.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++ticks;
    }
    ticker.killTimer(timer);
    // Elapsed time is read again after the loop, so a slow machine raises the bound instead of
    // failing the test. The extra two allow for an update at the start and one in the unfinished
    // last interval: if the interval were 100 ms, 400 ms would allow 4 + 2 = 6.
    const int bound = int(elapsed.elapsed() / TIdleUpdater::kBackgroundInterval) + 2;
    EXPECT_GE(updates, 2) << "background timers still update the actions";
    EXPECT_LE(updates, bound) << "over " << ticks << " loop turns";

    // A key press right after an update still updates at the next turn of the loop.
    TIdleUpdater::Instance()->UpdateAll();
    updates = 0;
    QTest::keyClick(&form, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(updates, 1);
}

TEST(ShortcutRouting, FormHandlerThenFocusedFrameThenHost)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* frame = new QWidget(&form);
    auto* frameEdit = new QLineEdit(frame);
    auto* hostEdit = new QLineEdit(&form);
    layout->addWidget(frame);
    layout->addWidget(hostEdit);
    auto* hostList = new TActionList(&form, QStringLiteral("alHost"));
    auto* frameList = new TActionList(frame, QStringLiteral("alFrame"));
    int host = 0, local = 0, own = 0;
    // Host and frame both claim 0x74, which is F5. Qt by itself would find two enabled actions
    // with one key in the same window ambiguous, so the router has to choose by focus.
    TAction* hostRefresh = hostList->Add(QStringLiteral("aRefresh"), QStringLiteral("Refresh"), 0x74);
    hostRefresh->OnExecute = [&](TAction*) { ++host; };
    // A QAction's shortcut works through a widget it has been added to, hence the addAction call
    // beside the list.
    form.addAction(hostRefresh);
    TAction* frameRefresh = frameList->Add(QStringLiteral("aRefreshData"), QStringLiteral("Refresh"), 0x74);
    frameRefresh->OnExecute = [&](TAction*) { ++local; };
    frame->addAction(frameRefresh);
    TShortcutRouter* router = TShortcutRouter::ForForm(&form);
    router->AddActionList(hostList);
    // Naming the frame ties this list to it: its shortcuts count while the focus is inside the
    // frame. The host list is added without one and serves the whole form.
    router->AddActionList(frameList, frame);
    form.show();
    // Keyboard focus exists in the active window, so the form is activated before setFocus is
    // relied on.
    QApplication::setActiveWindow(&form);

    frameEdit->setFocus();
    QTest::keyClick(frameEdit, Qt::Key_F5);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(host, 0);
    hostEdit->setFocus();
    QTest::keyClick(hostEdit, Qt::Key_F5);
    EXPECT_EQ(host, 1);
    EXPECT_EQ(local, 1);
    // The key press after a taken shortcut does not reach the editor.
    EXPECT_TRUE(hostEdit->text().isEmpty());

    // Switched off, the frame's keys fall through to the host.
    frameList->SetShortcutsEnabled(false);
    frameEdit->setFocus();
    QTest::keyClick(frameEdit, Qt::Key_F5);
    EXPECT_EQ(host, 2);
    EXPECT_EQ(local, 1);

    // The form's own handler is asked first.
    router->OnShortCut = [&](TShortCut sc) { return sc == 0x74 && ++own > 0; };
    // The handler returns true for 0x74, as the incremented counter is above zero, and that takes
    // the key. The host action therefore stays at 2 runs.
    QTest::keyClick(hostEdit, Qt::Key_F5);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(host, 2);
}

TEST(UpdateBrackets, EndEvenWhenAnExceptionLeaves)
{
    QWidget w;
    TUpdateCounter counter(&w);
    int refreshed = 0;
    counter.OnUpdated = [&] { ++refreshed; };
    try {
        // Unwinding destroys the inner bracket and then the outer one. Painting resumes and
        // OnUpdated fires when the count reaches zero, so two brackets give one refresh.
        TUpdateBracket<TUpdateCounter> outer(counter);
        TUpdateBracket<TUpdateCounter> inner(counter);
        EXPECT_FALSE(w.updatesEnabled());
        throw std::runtime_error("fails inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(counter.IsUpdating());
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_EQ(refreshed, 1);

    {
        TWidgetUpdateLock a(&w);
        {
            TWidgetUpdateLock b(&w);
        }
        // The inner lock has ended, but the outer one still holds painting off; releasing a nested
        // lock must not switch it on early.
        EXPECT_FALSE(w.updatesEnabled());
    }
    EXPECT_TRUE(w.updatesEnabled());
}

TEST(PostOnce, PostsBeforeTheCallRunsMakeOneCallAndAGoneContextGetsNone)
{
    // The flag lives in the context object, so it shares the lifetime of the object that the
    // pending call depends on.
    struct TContext : QObject {
        bool Posted = false;
    };
    int calls = 0;
    auto context = std::make_unique<TContext>();
    for (int i = 0; i < 3; ++i)
        PostOnce(context.get(), context->Posted, [&] { ++calls; });
    // Three posts share one pending call: the flag set by the first makes the next two do nothing.
    // The count is still 0 because the call waits for the event loop.
    EXPECT_TRUE(context->Posted);
    EXPECT_EQ(calls, 0);
    ASSERT_EVENTUALLY(!context->Posted, 5000);
    EXPECT_EQ(calls, 1);
    // The flag was cleared when the call ran, so a new post is accepted again.
    PostOnce(context.get(), context->Posted, [&] { ++calls; });
    ASSERT_EVENTUALLY(calls == 2, 5000);

    PostOnce(context.get(), context->Posted, [&] { ++calls; });
    // The context goes while a call is pending. That call must be dropped, since its flag has been
    // destroyed with the context.
    context.reset();
    // A call posted after the dropped one has run once this one holds.
    bool later = false;
    QTimer::singleShot(0, qApp, [&] { later = true; });
    ASSERT_EVENTUALLY(later, 5000);
    EXPECT_EQ(calls, 2);
}

TEST(UpdateBrackets, ACounterStartedUnderALockedParentPaintsAgainAfterBoth)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    TUpdateCounter counter(child);
    {
        // Disabling updates on a parent also makes its children report them as disabled. The
        // counter starts in that state and must not take it for the child's own setting, or its
        // EndUpdate would leave the child switched off after the parent is released.
        TWidgetUpdateLock lock(&parent);
        counter.BeginUpdate();
        counter.EndUpdate();
    }
    EXPECT_TRUE(child->updatesEnabled());

    // A widget switched off by its owner stays off.
    child->setUpdatesEnabled(false);
    // Here the child itself was switched off before the counter started, so EndUpdate has to
    // restore off, not on.
    counter.BeginUpdate();
    counter.EndUpdate();
    EXPECT_FALSE(child->updatesEnabled());
}

TEST(MainThread, ControlsRefuseOtherThreads)
{
    EXPECT_TRUE(IsMainThread());
    bool raised = false;
    std::thread worker([&] {
        // The exception is caught inside the thread function, because one that leaves it would end
        // the process.
        try {
            TAction a;
        } catch (const EControlThread&) {
            raised = true;
        }
    });
    // Joining makes the worker's write visible here, so a plain bool is enough.
    worker.join();
    EXPECT_TRUE(raised);
}

TEST(ImageFormats, PlugInsLoadedOnAWorkerReadOnTheGuiThreadAfterItEnds)
{
    // The caller owns the thread and waits for it. The formats are then used on this thread, which
    // shows that they outlive the worker that loaded them.
    std::unique_ptr<QThread> load = StartImageFormatLoad();
    ASSERT_TRUE(load->wait(60000));
    // A plug-in format both ways, the reader finding it from the content alone.
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    ASSERT_TRUE(writer.write(picture)) << qPrintable(writer.errorString());
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // No format is passed and a buffer has no file name, so the bytes themselves have to identify
    // the JPEG.
    QImageReader reader(&in);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(back.size(), picture.size());
}

namespace {

// The window's own buffer after a synchronous paint.
QImage PaintedBuffer(QWidget* window)
{
    // repaint() draws before it returns, while update() would only queue a paint. The buffer is
    // then copied, because the next paint would change it. Without a backing store, or with one
    // whose paint device is not a QImage, the result is a null image; the device type check is
    // what makes the cast valid.
    window->repaint();
    QPaintDevice* device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)->copy() : QImage();
}

} // namespace

TEST(DrawingBuffer, PrefaultedWindowIsMadeAtItsSizeAndPaintsAsAPlainOne)
{
    // Both windows come from the same recipe, so any difference in pixels comes from the
    // prefaulting.
    const auto make = [] {
        auto window = std::make_unique<QWidget>();
        window->resize(320, 200);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QStringLiteral("Prefaulted"), window.get()));
        return window;
    };
    const std::unique_ptr<QWidget> plain = make(), prefaulted = make();
    std::unique_ptr<QThread> prefault = StartDrawingBufferPrefault(prefaulted.get());
    ASSERT_TRUE(prefault);
    // These checks run before the thread is waited for: the native window and its buffer at full
    // size must exist when the call returns, with the window still hidden.
    EXPECT_TRUE(prefaulted->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(prefaulted->isVisible());
    ASSERT_TRUE(prefaulted->backingStore());
    EXPECT_EQ(prefaulted->backingStore()->size(), QSize(320, 200));
    // The worker has to be finished before the window is shown and painted.
    ASSERT_TRUE(prefault->wait(60000));
    for (QWidget* window : {plain.get(), prefaulted.get()}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    const QImage expected = PaintedBuffer(plain.get());
    // Two null images compare equal, so without this check the comparison below could pass with
    // nothing painted.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(PaintedBuffer(prefaulted.get()), expected);
    // Only a window has a buffer of its own.
    EXPECT_FALSE(StartDrawingBufferPrefault(nullptr));
    // The label is a child widget and draws into its window's buffer, so there is nothing to
    // prefault and no thread is returned.
    EXPECT_FALSE(StartDrawingBufferPrefault(prefaulted->findChild<QLabel*>()));
}

TEST(ImageLists, EveryIndexDrawsASixteenPixelPicture)
{
    std::unique_ptr<TImageList> menu(CreateMenuImages(nullptr));
    std::unique_ptr<TImageList> nodes(CreateNodeImages(nullptr));
    // The counts are pinned exactly because pictures are addressed by index. The last menu index
    // is 838, which makes 839 the first one past the end below.
    ASSERT_EQ(menu->Count(), 839);
    ASSERT_EQ(nodes->Count(), 431);
    for (TImageList* list : {menu.get(), nodes.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const QImage img = list->Pixmap(i).toImage();
            ASSERT_EQ(img.size(), QSize(16, 16)) << i;
            // Counts the pixels that are not fully transparent. More than 10 of the 256 must be,
            // so a blank or almost blank picture fails.
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    opaque += qAlpha(img.pixel(x, y)) > 0;
            EXPECT_GT(opaque, 10) << list->objectName().toStdString() << " " << i;
        }
    }
    EXPECT_TRUE(menu->Pixmap(-1).isNull());
    EXPECT_TRUE(menu->Pixmap(839).isNull());
}

TEST(ImageLists, KindPicturesComeFromTheThemeWithCommandEmblems)
{
    std::unique_ptr<TImageList> menu(CreateMenuImages(nullptr));
    std::unique_ptr<TImageList> nodes(CreateNodeImages(nullptr));
    // A table: object, new, edit, drop, and its node picture.
    for (int index : {13, 355, 357, 356})
        EXPECT_EQ(menu->IconName(index), QStringLiteral("table")) << index;
    EXPECT_EQ(nodes->IconName(36), QStringLiteral("table"));
    // Object nodes draw their kind's picture: a table, a connected and a disconnected
    // database; a folder kind keeps its own picture over a member's.
    EXPECT_EQ(nodes->IconName(2), QStringLiteral("table"));
    EXPECT_EQ(nodes->IconName(0), QStringLiteral("server-database"));
    EXPECT_EQ(nodes->IconName(1), QStringLiteral("network-disconnect"));
    EXPECT_EQ(nodes->IconName(376), QStringLiteral("folder-cloud"));
    EXPECT_FALSE(nodes->IsGenerated(2));
    EXPECT_FALSE(menu->IsGenerated(13));
    // The three command pictures share the icon name of the object picture; the overlay is what
    // sets them apart.
    EXPECT_EQ(MenuImageSource(355).Overlay, TImageSource::ovNew);
    EXPECT_EQ(MenuImageSource(357).Overlay, TImageSource::ovEdit);
    EXPECT_EQ(MenuImageSource(356).Overlay, TImageSource::ovDrop);
    // The new and drop pictures differ from the object picture in the emblem corner.
    const QImage object = menu->Pixmap(13).toImage();
    const QImage added = menu->Pixmap(355).toImage();
    const QImage dropped = menu->Pixmap(356).toImage();
    // Pixel (12, 12) lies in the lower right quarter, where the emblem is drawn, and (2, 2) in the
    // upper left, which must stay as in the object picture.
    EXPECT_NE(added.pixel(12, 12), object.pixel(12, 12));
    EXPECT_NE(added.pixel(12, 12), dropped.pixel(12, 12));
    EXPECT_EQ(added.pixel(2, 2), object.pixel(2, 2));
}

// A theme of its own in the data folder, with a size no installed theme has: which file a
// name finds, in theme, folder and type order.
TEST(ImageLists, ThemeIconFilesInThemeFolderAndTypeOrder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Kept for the restore at the end. A null array means that the variable was not set, which
    // differs from set but empty.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString icons = home.path() + QStringLiteral("/icons");
    // Makes the parent folders and an empty file; the lookup is judged by the path it returns, so
    // no picture data is needed. A failed ASSERT in here leaves the lambda but not the test.
    const auto put = [&](const QString& path) {
        QDir().mkpath(QFileInfo(icons + QLatin1Char('/') + path).absolutePath());
        QFile file(icons + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    put(QStringLiteral("breeze/actions/61/a.png"));
    put(QStringLiteral("breeze/actions/61/a.svg"));
    put(QStringLiteral("breeze/actions/61/g.svg"));
    put(QStringLiteral("breeze/apps/61/b.svg"));
    put(QStringLiteral("breeze/apps/61/g.png"));
    put(QStringLiteral("breeze/apps/22/h.svg"));
    put(QStringLiteral("Adwaita/61x61/actions/b.png"));
    put(QStringLiteral("Adwaita/61x61/legacy/c.png"));
    // A folder with an icon's name, to prove that existing under that name is not enough.
    QDir().mkpath(icons + QStringLiteral("/breeze/actions/61/d.svg"));
    // The target is relative to the link's own folder: two levels up from breeze/actions/61 is
    // breeze, so it reaches breeze/apps/61/b.svg. The expected answer for "e" is the path of the
    // link, not of its target.
    QFile::link(QStringLiteral("../../apps/61/b.svg"), icons + QStringLiteral("/breeze/actions/61/e.svg"));
    QFile::link(QStringLiteral("missing.svg"), icons + QStringLiteral("/breeze/actions/61/f.svg"));
    const struct {
        const char* name;
        const char* file; // below the icons folder, empty for none
    } cases[] = {
        {"a", "breeze/actions/61/a.png"}, // a PNG before an SVG in one folder
        {"g", "breeze/actions/61/g.svg"}, // folders in name order
        {"b", "breeze/apps/61/b.svg"},    // breeze before Adwaita
        {"c", "Adwaita/61x61/legacy/c.png"},
        {"d", ""}, // a folder is no icon
        {"e", "breeze/actions/61/e.svg"},
        {"f", ""},             // nor a link to nothing
        {"h", ""},             // another size
        {"../apps/61/b", ""},  // no paths
        {"none", ""},
        {"", ""},
    };
    // The second round asks for every name again, so an answer remembered from the first round,
    // found or not, has to agree as well.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            const QString expected =
                *c.file ? QFileInfo(icons + QLatin1Char('/') + QLatin1String(c.file)).absoluteFilePath() : QString();
            EXPECT_EQ(FindThemeIcon(QString::fromLatin1(c.name), 61), expected) << c.name;
        }
    // The loop uses EXPECT, so a mismatch does not skip this restore and later tests see the
    // former environment.
    if (savedHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedHome);
}

TEST(ImageLists, AppendMaskAndDisabled)
{
    TImageList list(nullptr, QSize(16, 16));
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is read. The blue square covers 4 to 11 in both directions and leaves a magenta border.
    QPainter(&img).fillRect(4, 4, 8, 8, Qt::blue);
    // The bottom left pixel names the colour to make transparent, here the magenta of the border.
    // Pixel (0, 0) then has alpha 0 while the blue at (6, 6) is kept.
    const int i = list.AddMasked(img, QColor(img.pixel(0, 15)));
    const QImage back = list.Pixmap(i).toImage();
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(back.pixel(6, 6), QColor(Qt::blue).rgb());
    // Passing false asks for the disabled look, which must differ from the normal picture.
    EXPECT_NE(list.Pixmap(i, false).toImage().pixel(6, 6), back.pixel(6, 6));

    TImageList target(nullptr, QSize(16, 16));
    target.Add(QPixmap(16, 16));
    // The result is the index of the first picture appended. The target already held one, so that
    // is 1.
    EXPECT_EQ(target.AddImages(list), 1);
    EXPECT_EQ(target.Count(), 2);
}

TEST(ImageLists, IconsOfPicturesTakenFromAListOfAnotherSizeHaveThisListsSize)
{
    TImageList small(nullptr, QSize(16, 16));
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    small.Add(picture);
    ASSERT_EQ(small.Icon(0).availableSizes(), QList<QSize>{QSize(16, 16)});

    TImageList large(nullptr, QSize(32, 32));
    ASSERT_EQ(large.AddImages(small), 0);
    EXPECT_EQ(large.Pixmap(0).size(), QSize(32, 32));
    // The icon must offer the scaled picture. If it kept the 16 pixel source, the list would hand
    // out icons smaller than its own size.
    EXPECT_EQ(large.Icon(0).availableSizes(), QList<QSize>{QSize(32, 32)});
}

TEST(ShortcutRouting, FrameShortcutsFollowTheFocus)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* left = new QLineEdit(&form);
    auto* frame = new QWidget(&form);
    auto* inside = new QLineEdit(frame);
    new QVBoxLayout(frame);
    frame->layout()->addWidget(inside);
    layout->addWidget(left);
    layout->addWidget(frame);
    TActionList list(frame);
    TAction* a = list.Add(QStringLiteral("aRun"), QStringLiteral("Run"), 0x78);
    form.show();
    QApplication::setActiveWindow(&form);
    left->setFocus();
    // The state is taken from the present focus at construction: the focus is in the other editor,
    // so the shortcuts are off at once.
    TFocusShortcuts focus(frame, &list);
    EXPECT_FALSE(focus.Enabled());
    // Switching off empties the QAction's key sequences but keeps the shortcut word, from which F9
    // is restored when the focus enters the frame.
    EXPECT_TRUE(a->shortcuts().isEmpty());
    EXPECT_EQ(a->ShortCut(), 0x78); // the word stays
    inside->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(focus.Enabled());
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F9));
    left->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(focus.Enabled());
}
