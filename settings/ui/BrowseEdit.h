// An edit field with a browse button inside its right edge that fills the
// field from a folder or file chooser, as the settings page's path fields do.
#pragma once

#include <QLineEdit>

class QToolButton;

class BrowseEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class Mode { Folder, File };

    BrowseEdit(Mode mode, const QIcon &icon, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QToolButton *browseButton() const { return m_button; }

public Q_SLOTS:
    // Opens the chooser (modal) and takes its answer into the field.
    void browse();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Mode m_mode;
    QToolButton *m_button;
};
