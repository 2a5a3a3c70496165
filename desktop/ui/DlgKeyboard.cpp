#include "desktop/ui/DlgKeyboard.h"

#include "desktop/ui/LEDScreen.h"
#include "platform/InstallLayout.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace {
const QColor kLit(12, 123, 0);
const QColor kUnlit(255, 255, 255);
const QString kHookName = QStringLiteral("KestrovaHook");
} // namespace

CDlgKeyboard::CDlgKeyboard(QWidget *parent) : QWidget(parent)
{
    SetUp(kHookName);
}

CDlgKeyboard::CDlgKeyboard(const QString &library, QWidget *parent) : QWidget(parent)
{
    SetUp(library);
}

void CDlgKeyboard::SetUp(const QString &library)
{
    setObjectName(QString::number(kid::IDD_DLG_KEYBOARD));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);
    setAutoFillBackground(true);

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);

    const struct
    {
        const char16_t *label;
        int id;
        CLEDScreen **display;
    } rows[3] = {
        {u"键盘：", kid::IDC_LED_KEYBOARD, &m_keyboard},
        {u"鼠标左键：", kid::IDC_LED_LBUTTON, &m_lbutton},
        {u"鼠标右键：", kid::IDC_LED_RBUTTON, &m_rbutton},
    };
    for (int i = 0; i < 3; ++i) {
        const int top = 60 + i * 90;
        auto *label = new QLabel(QString::fromUtf16(rows[i].label), this);
        label->setFont(font);
        label->setGeometry(80, top, 110, 61);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto *display = new CLEDScreen(this);
        display->setObjectName(QString::number(rows[i].id));
        // Ten cells of 32 x 61 with a gap of 2.
        display->setGeometry(200, top, 338, 61);
        *rows[i].display = display;
    }
    for (CLEDScreen *display : {m_keyboard, m_lbutton, m_rbutton}) {
        display->SetParentWindow(this);
        display->SetLitColor(kLit);
        display->InvalidateAll();
        display->SetUnlitColor(kUnlit);
        display->InvalidateAll();
        display->Layout();
    }
    for (CLEDScreen *display : {m_keyboard, m_lbutton, m_rbutton})
        display->SetText(QStringLiteral("0"));

    LoadHook(library);
    if (m_start)
        m_start(&CDlgKeyboard::OnHookNotify, this);
}

void CDlgKeyboard::LoadHook(const QString &library)
{
    // The program's own folder first (then the private library folder of an
    // installed copy), then the system's library path.
    QStringList candidates;
    if (!QDir::isAbsolutePath(library))
        candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + library
                   << PrivateLibraryFolder() + QLatin1Char('/') + library;
    candidates << library;
    for (const QString &name : candidates) {
        m_library.setFileName(name);
        if (m_library.load())
            break;
    }
    if (!m_library.isLoaded())
        return;

    auto resolve = [this](const char *symbol) { return m_library.resolve(symbol); };
    auto start = reinterpret_cast<StartFn>(resolve("StartHook"));
    auto stop = reinterpret_cast<VoidFn>(resolve("StopHook"));
    auto keys = reinterpret_cast<CountFn>(resolve("GetKeyBoardCount"));
    auto left = reinterpret_cast<CountFn>(resolve("GetLButtonCount"));
    auto right = reinterpret_cast<CountFn>(resolve("GetRButtonCount"));
    m_resetMouse = reinterpret_cast<VoidFn>(resolve("ResetMouseCount"));
    m_resetKeys = reinterpret_cast<VoidFn>(resolve("ResetKeyBoardCount"));
    // Counting needs all five; with any missing the page stays at "0".
    if (!start || !stop || !keys || !left || !right) {
        m_library.unload();
        m_resetMouse = m_resetKeys = nullptr;
        return;
    }
    m_start = start;
    m_stop = stop;
    m_getKeys = keys;
    m_getLeft = left;
    m_getRight = right;
}

CDlgKeyboard::~CDlgKeyboard()
{
    if (m_stop)
        m_stop(); // joins the counting thread: no callback after this
    if (m_start)
        m_library.unload();
}

void CDlgKeyboard::OnHookNotify(void *context)
{
    // Runs on the library's thread: only post, and only once until handled.
    auto *page = static_cast<CDlgKeyboard *>(context);
    if (!page->m_pending.exchange(true))
        QCoreApplication::postEvent(page, new QEvent(static_cast<QEvent::Type>(kCountsChanged)));
}

bool CDlgKeyboard::event(QEvent *event)
{
    if (event->type() == kCountsChanged) {
        m_pending.store(false);
        UpdateCounts();
        return true;
    }
    return QWidget::event(event);
}

void CDlgKeyboard::UpdateCounts()
{
    if (!m_getKeys)
        return;
    m_left = m_getLeft();
    m_right = m_getRight();
    m_keys = m_getKeys();
    const std::pair<CLEDScreen *, int> shown[3] = {
        {m_keyboard, m_keys}, {m_lbutton, m_left}, {m_rbutton, m_right}};
    for (const auto &[display, count] : shown) {
        display->Clear();
        display->SetText(QString::number(count));
    }
}
