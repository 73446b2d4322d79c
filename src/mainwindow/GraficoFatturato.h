#pragma once

#include <QWidget>

class QBarSet;
class QChartView;
class QComboBox;
class QPushButton;
class QValueAxis;

class FatturatoMensile;

//! The monthly revenue chart of the Home page: the taxable amount invoiced in each month of the year
//! beside the year before, with the amount of the bar under the pointer as its tooltip. A click on a
//! bar chooses its month; the "Mese" box, which also reads each month's amount to a screen reader,
//! and "Mostra documenti" choose one from the keyboard.
class GraficoFatturato final : public QWidget
{
    Q_OBJECT

public:
    //! An empty chart of \a anno and the year before: its legend is laid out with the years from the start.
    explicit GraficoFatturato(int anno, QWidget* parent = nullptr);
    ~GraficoFatturato() override;
    GraficoFatturato(const GraficoFatturato&) = delete;
    GraficoFatturato& operator=(const GraficoFatturato&) = delete;

    //! Draws \a fatturato; the month chosen in the box stays chosen while the years stay the same.
    void mostra(const FatturatoMensile& fatturato);

    //! The chart itself, made the first time the widget is shown or this is asked: a window built hidden
    //! does not pay for a chart it may never show.
    QChartView* vista();

protected:
    void showEvent(QShowEvent* event) override;

signals:
    //! A month was chosen, by its bar or by the box: month \a mese (1 to 12) of \a anno.
    void meseScelto(int anno, int mese);

private:
    void BMostraMeseClick();
    //! The tooltip of a bar: the text of its month in the box.
    void mostraSuggerimento(QBarSet* serie, bool sopra, int indice);

    void creaVista();

    int m_anno = 0;
    //! The scale and the description the chart takes when it is made.
    double m_minimo = 0.0;
    double m_massimo = 100.0;
    QString m_descrizione;
    QChartView* m_vista = nullptr;
    QBarSet* m_precedente = nullptr;
    QBarSet* m_corrente = nullptr;
    QValueAxis* m_asseImporti = nullptr;
    QComboBox* CBMese = nullptr;
    QPushButton* BMostraMese = nullptr;
};
