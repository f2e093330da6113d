#include "cli/cli_output.h"

namespace lc::cli {

namespace {

void write_line(std::FILE *stream, const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

CliOutput::CliOutput(bool json, std::FILE *out, std::FILE *err) : _json(json), _out(out), _err(err) {}

void CliOutput::result(const QStringList &text, const Json &json_object) const
{
    if (_json)
        object(json_object);
    else
        lines(text);
}

void CliOutput::lines(const QStringList &text) const
{
    for (const QString &line : text)
        write_line(_out, line.toUtf8());
}

void CliOutput::object(const Json &json_object) const
{
    // Received text is decoded with U+FFFD for bytes it cannot read, so replacing is only a safeguard.
    const std::string line = json_object.dump(-1, ' ', false, Json::error_handler_t::replace);
    write_line(_out, QByteArray(line.data(), qsizetype(line.size())));
}

void CliOutput::error(const QString &text) const
{
    write_line(_err, text.toUtf8());
}

} // namespace lc::cli
