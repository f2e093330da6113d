// Cost of one scroll step of the notice ticker with a full 300-character text: the step alone
// (measure, cut, set the label text, re-arm the timer) and the step with the repaint that follows it
// on the offscreen platform. Prints the best of several runs in microseconds per step.
// Goal: under 1 ms per step.

#include "notices/notice_ticker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>

using namespace lc::notices;

namespace lc::notices {

// The step and the label it writes have no public surface; the benchmark times them directly.
class NoticeTickerProbe
{
public:
    static void fetched(NoticeTicker *ticker, const QList<Notice> &notices) { ticker->_on_fetched(notices); }
    static void step(NoticeTicker *ticker) { ticker->_render(); }
    static void repaint_label(NoticeTicker *ticker) { ticker->_label->repaint(); }
};

} // namespace lc::notices

namespace {

constexpr int STEPS = 2000;
constexpr int RUNS = 5;

QString ticker_text()
{
    const QString piece =
        QStringLiteral("【重要】控制器固件 v2.1 已发布，修复频闪模式下通道 C 偶发不触发的问题 😀 ");
    QString text;
    while (text.size() < 400) {
        text += piece;
    }
    return text;
}

// The window's status-bar font: its families and size.
QFont window_font()
{
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
    font.setPointSize(9);
    return font;
}

template <typename Step> double best_microseconds_per_step(Step step)
{
    double best = 1e300;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < STEPS; ++i) {
            step();
        }
        best = std::min(best, double(clock.nsecsElapsed()) / 1000.0 / STEPS);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir no_config;
    QWidget window;
    auto *ticker = new NoticeTicker(&window, no_config.path(), window_font());
    ticker->setGeometry(0, 0, 400, 24);
    window.resize(420, 30);
    window.show();
    QCoreApplication::processEvents();

    Notice notice;
    notice.title = ticker_text();
    NoticeTickerProbe::fetched(ticker, {notice});
    const double step_only = best_microseconds_per_step([&] { NoticeTickerProbe::step(ticker); });
    const double with_paint = best_microseconds_per_step([&] {
        NoticeTickerProbe::step(ticker);
        NoticeTickerProbe::repaint_label(ticker);
    });
    std::printf("scroll step:              %8.1f us\n", step_only);
    std::printf("scroll step with repaint: %8.1f us\n", with_paint);
    std::printf("goal: < 1000 us per step\n");
    return 0;
}
