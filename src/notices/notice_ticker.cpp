#include "notices/notice_ticker.h"

#include "notices/bridge_error.h"
#include "notices/bridge_log.h"
#include "notices/kivo_bridge_client.h"
#include "notices/notice_line_accessible.h"
#include "notices/notice_texts.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <climits>
#include <utility>

namespace lc::notices {

namespace {

// The white space that splits notice text: the C0 separators and the Unicode spaces, the ideographic
// space included, so a notice indented with full-width blanks still collapses.
bool is_white_space(char32_t code)
{
    return (code >= 0x09 && code <= 0x0D) || (code >= 0x1C && code <= 0x20) || code == 0x85 || code == 0xA0 ||
           code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 ||
           code == 0x202F || code == 0x205F || code == 0x3000;
}

QString collapse_white_space(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool pending_blank = false;
    for (const char32_t code : text.toUcs4()) {
        if (is_white_space(code)) {
            pending_blank = !collapsed.isEmpty();
            continue;
        }
        if (pending_blank) {
            collapsed += u' ';
            pending_blank = false;
        }
        collapsed += QString::fromUcs4(&code, 1);
    }
    return collapsed;
}

// UTF-16 index where the code point with the given number starts; the text's size past the end.
qsizetype code_point_index(const QString &text, qsizetype code_point)
{
    qsizetype index = 0;
    for (; index < text.size() && code_point > 0; --code_point) {
        const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size() &&
                          text.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return index;
}

qsizetype code_point_count(const QString &text)
{
    return text.size() -
           std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

QString notice_text(const Notice &notice)
{
    QString content = notice.content;
    content.replace(u'\n', u' ').replace(u'\r', u' ');
    return collapse_white_space(notice.title + u' ' + content);
}

std::shared_ptr<NoticeSource> make_bridge_client(const NoticeTicker::ClientSettings &settings)
{
    return std::make_shared<KivoBridgeClient>(settings.base_url, settings.read_key, settings.app_id,
                                              settings.version, settings.write_key, settings.timeout);
}

const Json *member(const Json &config, const char *key)
{
    const auto found = config.find(key);
    return found == config.end() || found->is_null() ? nullptr : &*found;
}

QString text_setting(const Json &config, const char *key)
{
    const Json *value = member(config, key);
    return value && value->is_string() ? json_string(*value) : QString();
}

// The reason names the fault and the member at fault, never a value, so a read or write key cannot
// reach the log.
std::nullopt_t refused(const QString &reason)
{
    qCDebug(lcBridge, "notice config refused: %s", qUtf8Printable(reason));
    return std::nullopt;
}

} // namespace

NoticeTicker::NoticeTicker(QWidget *parent, const QString &config_dir, const QFont &font,
                           ClientFactory make_client, std::unique_ptr<OneShotTimers> timers)
    : QWidget(parent), _label(new QLabel(this)), _metrics(font),
      _timers(timers ? std::move(timers) : std::make_unique<OneShotTimers>())
{
    // A fixed name also keeps the label from telling assistive technology of a new name at every
    // step of the scroll.
    NoticeLineAccessible::serve(_label);
    _label->setAccessibleName(texts::NOTICE_LINE_NAME);
    _label->setTextFormat(Qt::PlainText);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _label->setFrameShape(QFrame::NoFrame);
    _label->setFont(font);
    // Ignored, so a long notice neither widens the window nor pushes the status text aside: the label
    // takes the width it is given and clips at its right edge.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, QColor(color_of(QStringLiteral("info"))));
    _label->setPalette(palette);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(0);
    row->addWidget(_label);
    _label->installEventFilter(this);

    start_from_config(config_dir, make_client ? make_client : ClientFactory(make_bridge_client));
}

NoticeTicker::~NoticeTicker()
{
    if (!_thread) {
        return;
    }
    // Ending the worker's event loops aborts its request at once and lets any later one fail at
    // once, so the wait is short even when the service hangs.
    _thread->quit();
    _thread->wait();
}

void NoticeTicker::start_from_config(const QString &config_dir, const ClientFactory &make_client)
{
    const std::optional<Json> config = _load_config(config_dir);
    if (!config) {
        return;
    }
    _bridge = make_client(_client_settings(*config));
    if (!_bridge) {
        return;
    }
    _limit = _config_int(*config, "limit", 10);
    const auto auto_fetch = config->find("auto_fetch");
    if (auto_fetch == config->end() || json_truth(*auto_fetch)) {
        _timers->start(START_MS, [this] { refresh_async(); });
    }
}

std::optional<Json> NoticeTicker::_load_config(const QString &config_dir)
{
    QFile file(QDir(config_dir).filePath(CFG_NAME));
    if (!file.open(QIODevice::ReadOnly)) {
        // No file is how the ticker is left off, so only a file that is there but unreadable is a fault.
        return file.exists() ? refused(QStringLiteral("cannot read it: ") + file.errorString())
                             : std::nullopt;
    }
    Json config;
    try {
        config = parse_json(file.readAll());
    } catch (const BridgeError &error) {
        return refused(QString::fromUtf8(error.what()));
    }
    if (!config.is_object()) {
        return refused(QStringLiteral("not a JSON object but ") + QLatin1String(config.type_name()));
    }
    if (const auto enabled = config.find("enabled"); enabled != config.end() && !json_truth(*enabled)) {
        return std::nullopt;
    }
    const Json *base_url = member(config, "base_url");
    if (!base_url) {
        return refused(QStringLiteral("no base_url"));
    }
    if (!base_url->is_string()) {
        return refused(QStringLiteral("base_url is not a text but ") + QLatin1String(base_url->type_name()));
    }
    if (!json_truth(*base_url)) {
        return refused(QStringLiteral("base_url is empty"));
    }
    return config;
}

NoticeTicker::ClientSettings NoticeTicker::_client_settings(const Json &config)
{
    ClientSettings settings;
    settings.base_url = text_setting(config, "base_url");
    settings.read_key = text_setting(config, "read_key");
    if (const Json *write_key = member(config, "write_key"); write_key && write_key->is_string()) {
        settings.write_key = json_string(*write_key);
    }
    settings.app_id = text_setting(config, "app_id");
    settings.version = text_setting(config, "version");
    settings.timeout = _config_int(config, "timeout", 8);
    return settings;
}

int NoticeTicker::_config_int(const Json &config, const char *key, int fallback)
{
    const Json *value = member(config, key);
    if (!value || !(value->is_number() || value->is_string())) {
        return fallback;
    }
    const std::optional<qint64> number = json_integer(*value);
    return number ? int(std::clamp<qint64>(*number, INT_MIN, INT_MAX)) : fallback;
}

QString NoticeTicker::color_of(const QString &level)
{
    if (level == u"warning") {
        return QStringLiteral("#E65100");
    }
    if (level == u"critical") {
        return QStringLiteral("#B71C1C");
    }
    return QStringLiteral("#37474F");
}

int NoticeTicker::rank_of(const QString &level)
{
    if (level == u"warning") {
        return 1;
    }
    if (level == u"critical") {
        return 2;
    }
    return 0;
}

void NoticeTicker::refresh_async()
{
    if (!_bridge || _busy) {
        return;
    }
    _busy = true;
    if (_thread) {
        _thread->wait(); // the last worker has handed over its result and is ending
    }
    {
        const std::lock_guard lock(_result->mutex);
        _result->notices.reset();
    }
    _thread.reset(QThread::create(&NoticeTicker::_worker, _bridge, _result, _limit));
    _thread->setObjectName(QStringLiteral("notice worker"));
    _thread->start();
    if (!_thread->isRunning() && !_thread->isFinished()) {
        qCDebug(lcBridge, "notice fetch not started: no thread");
        const std::lock_guard lock(_result->mutex);
        _result->notices.emplace();
    }
    _poll_job = _timers->start(POLL_MS, [this] { _poll(); });
}

void NoticeTicker::_worker(std::shared_ptr<NoticeSource> bridge, std::shared_ptr<ResultSlot> slot, int limit)
{
    // A ping that says no is an answer, not a fault of the fetch; a request that failed on the way is
    // logged by the client itself, so it gets no second line here.
    QList<Notice> notices;
    try {
        if (bridge->ping()) {
            notices = bridge->fetch_notices(limit);
        }
    } catch (const std::exception &error) {
        qCDebug(lcBridge, "notice fetch failed: %s", error.what());
    } catch (...) {
        qCDebug(lcBridge, "notice fetch failed: an exception of unknown type");
    }
    // Logged before the result is handed over, so whoever sees the result sees the line too.
    const std::lock_guard lock(slot->mutex);
    slot->notices = std::move(notices);
}

void NoticeTicker::_poll()
{
    _poll_job = 0;
    if (!_busy) {
        return;
    }
    std::optional<QList<Notice>> fetched;
    {
        const std::lock_guard lock(_result->mutex);
        fetched.swap(_result->notices);
    }
    if (!fetched) {
        _poll_job = _timers->start(POLL_MS, [this] { _poll(); });
        return;
    }
    _on_fetched(*fetched);
}

void NoticeTicker::_on_fetched(const QList<Notice> &notices)
{
    _busy = false;
    QStringList parts;
    QString level = QStringLiteral("info");
    for (const Notice &notice : notices) {
        if (const QString text = notice_text(notice); !text.isEmpty()) {
            parts.append(text);
        }
        if (rank_of(notice.level) > rank_of(level)) {
            level = notice.level;
        }
    }
    const QString joined = parts.join(SEP);
    const QString before = std::exchange(_full, joined.left(code_point_index(joined, MAX_CHARS)));
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, QColor(color_of(level)));
    _label->setPalette(palette);
    _off = 0;
    _render();
    // What a screen reader reads changes once a notice, never with the steps of the scroll.
    if (_full != before) {
        QAccessibleTextUpdateEvent event(_label, 0, before, _full);
        QAccessible::updateAccessibility(&event);
    }
}

void NoticeTicker::_render()
{
    if (_step_job != 0) {
        _timers->cancel(_step_job);
        _step_job = 0;
    }
    if (_full.isEmpty()) {
        _label->setText(QString());
        _off = 0;
        return;
    }
    // A label that is not shown yet has no real width; its show or resize event decides later.
    const int width = _label->isVisible() ? _label->width() : 0;
    if (width <= 1 || _metrics.horizontalAdvance(_full) <= width) {
        _off = 0;
        _label->setText(_full);
        return;
    }
    const QString loop = _full + SEP;
    const qsizetype length = code_point_count(loop);
    _label->setText(loop.mid(code_point_index(loop, _off % length)) + loop);
    _off = (_off + 1) % length;
    _step_job = _timers->start(STEP_MS, [this] { _render(); });
}

bool NoticeTicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _label && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        _render();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lc::notices
