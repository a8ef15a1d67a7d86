#pragma once
// TNumEdit: a single-line edit for numbers with a fixed count of decimals. Focused, it shows
// the plain number and filters every key so the text stays a number; unfocused, it paints
// the number formatted (optionally with thousands separators). Leaving it checks an
// optional range and keeps the focus when the value is outside it.

#include "platform/ui/Controls.h"

#include <QString>

#include <cstdint>

class QKeyEvent;
class QPainter;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNumEdit : public ui::Edit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent, const QString& name = {});
    ~TNumEdit() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    std::uint8_t Decimals() const { return FDecimals; }
    void SetDecimals(std::uint8_t value);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool value);
    // Always read from the text; never stored apart from it.
    double Value() const;
    void SetValue(double value);

    // Called when the value is outside the range as the focus leaves.
    ui::NotifyEvent OnOutOfRange;

    // Text to number: digits and the first decimal separator count, everything else is
    // skipped; a leading '-' makes a non-zero number negative.
    static double TextoParaValor(const QString& text);

    // The text painted while the control has no focus.
    QString displayText() const;

    // Focus steps (run by the platform's focus dispatch).
    void doEnter() override;
    void doExit() override;

    // Margins of the painted text: vertical (top) and left.
    struct Margins {
        int vertical = 0;
        int left = 0;
    };
    Margins MargensTexto() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The key steps, in order; each cancels the key by clearing it.
    void FiltraTecla(QChar& Key);
    void TrocaSinal(QChar& Key);
    void PosicionaDecimal(QChar& Key);
    void LimitaDecimais(QChar& Key);
    // Range check at focus exit; true when the focus may leave.
    bool ValidaFaixa();

    bool allSelected() const;
    QString fixedText(double value) const;
    void selectAllIfFocused();
    bool fitsWidth(const QString& text) const;
    static QChar decimalSeparator();

    TAlignment FAlignment = TAlignment::taRightJustify;
    std::uint8_t FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool selectOnRelease_ = false;
};
