#pragma once

#include "notices/notice.h"
#include "notices/notice_source.h"
#include "notices/one_shot_timers.h"
#include "notices/wire_format.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QThread;

namespace lc::notices {

// One line of the status bar with the notices of the notice service, fetched once in the background
// shortly after start, coloured by the most urgent level and scrolling when too wide. Every failure
// leaves the line empty and says why in one "kivo_bridge" debug line; nothing is ever shown.
class NoticeTicker : public QWidget
{
    Q_OBJECT

public:
    struct ClientSettings
    {
        QString base_url;
        QString read_key;
        std::optional<QString> write_key;
        QString app_id;
        QString version;
        int timeout = 8;
    };
    // Returns the client for the settings, or null to leave the ticker off.
    using ClientFactory = std::function<std::shared_ptr<NoticeSource>(const ClientSettings &)>;

    inline static const QString CFG_NAME = QStringLiteral("notice_config.json");
    inline static const QString SEP = QString(10, u' ');
    static constexpr int START_MS = 800;
    static constexpr int POLL_MS = 200;
    static constexpr int STEP_MS = 350;
    static constexpr int MAX_CHARS = 300;

    // Reads CFG_NAME in config_dir and, when that enables it, fetches START_MS later. The text is drawn
    // and measured in font. The owner places the ticker in its layout. The defaults make a real client
    // and real timers; tests pass their own.
    explicit NoticeTicker(QWidget *parent, const QString &config_dir, const QFont &font,
                          ClientFactory make_client = {}, std::unique_ptr<OneShotTimers> timers = {});
    // Cuts a fetch under way short and waits for its worker, so nothing of it runs afterwards. The
    // program itself never waits for it: closing the window ends the process (see console_main).
    ~NoticeTicker() override;

    void refresh_async();

    // The whole text of the notices shown, however far the line has scrolled; empty without any.
    const QString &notice() const { return _full; }

    // The parsed object, or nothing when the file is missing, unusable or turns the ticker off. An
    // unusable file leaves one "kivo_bridge" debug line that says why.
    static std::optional<Json> _load_config(const QString &config_dir);
    static ClientSettings _client_settings(const Json &config);
    // A number's whole part or a text's decimal integer, kept within int; otherwise the fallback.
    static int _config_int(const Json &config, const char *key, int fallback);
    static QString color_of(const QString &level);
    static int rank_of(const QString &level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class NoticeTickerProbe;

    // Shared with the worker; the ticker ends the worker before it goes, so neither outlives it.
    struct ResultSlot
    {
        std::mutex mutex;
        std::optional<QList<Notice>> notices;
    };
    static void _worker(std::shared_ptr<NoticeSource> bridge, std::shared_ptr<ResultSlot> slot, int limit);
    void start_from_config(const QString &config_dir, const ClientFactory &make_client);
    void _poll();
    void _on_fetched(const QList<Notice> &notices);
    void _render();

    QLabel *const _label;
    const QFontMetrics _metrics;
    std::unique_ptr<OneShotTimers> _timers;
    std::shared_ptr<NoticeSource> _bridge;
    int _limit = 10;
    std::shared_ptr<ResultSlot> _result = std::make_shared<ResultSlot>();
    std::unique_ptr<QThread> _thread;
    bool _busy = false;
    int _poll_job = 0;
    int _step_job = 0;
    QString _full;
    qsizetype _off = 0;
};

} // namespace lc::notices
