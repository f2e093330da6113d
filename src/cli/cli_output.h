#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace lc::cli {

using Json = nlohmann::ordered_json;

// Where results and errors go. Results are lines for a reader, or under --json one JSON object per
// line (JSON Lines); errors are plain text on standard error either way. Every line is flushed at
// once, so a script reading a pipe sees each monitor sample as it is taken.
class CliOutput
{
public:
    explicit CliOutput(bool json, std::FILE *out = stdout, std::FILE *err = stderr);

    bool json() const { return _json; }
    // Prints the lines, or the object under --json.
    void result(const QStringList &lines, const Json &object) const;
    void lines(const QStringList &lines) const;
    void object(const Json &object) const;
    void error(const QString &text) const;

private:
    bool _json;
    std::FILE *_out;
    std::FILE *_err;
};

} // namespace lc::cli
