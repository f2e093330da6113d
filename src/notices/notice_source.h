#pragma once

#include "notices/notice.h"

#include <QList>

namespace lc::notices {

// What the ticker needs of the notice service: the seam through which tests give it a fake.
class NoticeSource
{
public:
    virtual ~NoticeSource() = default;
    virtual bool ping() = 0;
    virtual QList<Notice> fetch_notices(int limit) = 0;
};

} // namespace lc::notices
