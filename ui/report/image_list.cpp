/*
 * Stores icons by appending only, so an index from Add keeps its icon.
 */
#include "ui/report/image_list.h"

int ImageList::Add(const QIcon& icon)
{
    m_icons.append(icon);
    return int(m_icons.size()) - 1;
}

QIcon ImageList::Icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return QIcon();
    return m_icons.at(index);
}
