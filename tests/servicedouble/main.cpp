// Serves the service double until the process is ended, for trying the
// program against it by hand and for the offline demo (point the
// service-address settings at the printed address).
//
//   quor_service_double_server [replies folder] [--demo <demo-items.tsv>]
//                              [--backgrounds <folder>]
//   quor_service_double_server --draw <pictures.tsv>
//
// With --demo it also answers for the items of a demo library (see
// uDemoService.h); --backgrounds then first writes the items' backgrounds
// (the fake discs' sources) into the folder.  The first line on stdout is "Serving on <address> ...".
// With --draw it only draws the pictures a demo library keeps itself (see
// TDemoCatalog::DrawLibraryPictures) and ends.
#include "servicedouble/uDemoService.h"
#include "servicedouble/uServiceDouble.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Drawing the demo pictures needs fonts, never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const auto option = [&arguments](const QString &name) {
        const qsizetype at = arguments.indexOf(name);
        if (at < 0)
            return QString();
        const QString value = arguments.value(at + 1);
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
        return value.isEmpty() ? QStringLiteral("\n") : value; // "\n": given without a value
    };
    const QString draw = option(QStringLiteral("--draw"));
    if (draw == QLatin1String("\n")) {
        QTextStream(stderr) << "usage: quor_service_double_server --draw <pictures.tsv>\n";
        return 2;
    }
    if (!draw.isEmpty()) {
        QString error;
        if (QuorTest::TDemoCatalog::DrawLibraryPictures(draw, &error))
            return 0;
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    const QString demoItems = option(QStringLiteral("--demo"));
    const QString backgrounds = option(QStringLiteral("--backgrounds"));
    if (demoItems == QLatin1String("\n") || backgrounds == QLatin1String("\n")
        || (!backgrounds.isEmpty() && demoItems.isEmpty())) {
        QTextStream(stderr) << "usage: quor_service_double_server [replies folder] [--demo <demo-items.tsv>] "
                               "[--backgrounds <folder>]\n";
        return 2;
    }
    QuorTest::TDemoCatalog catalog;
    QString error;
    if (!demoItems.isEmpty() && !catalog.Load(demoItems, &error)) {
        QTextStream(stderr) << error << "\n";
        return 2;
    }
    if (!backgrounds.isEmpty() && !catalog.WriteBackgrounds(backgrounds)) {
        QTextStream(stderr) << "The backgrounds could not be written into " << backgrounds << "\n";
        return 1;
    }
    QuorTest::TServiceDouble server(arguments.value(0));
    if (!server.IsRunning()) {
        QTextStream(stderr) << "The service double could not start.\n";
        return 1;
    }
    if (!demoItems.isEmpty())
        QuorTest::ServeDemo(server, catalog);
    QTextStream(stdout) << "Serving on " << server.BaseURL() << " (fanart.tv at " << server.BaseURL()
                        << "/fanart, TMDB at /tmdb, TheAudioDB at /audiodb, MusicBrainz at /musicbrainz, "
                           "Last.fm at /lastfm"
                        << (demoItems.isEmpty() ? QString()
                                                : QStringLiteral("; %1 demo items").arg(catalog.Items().size()))
                        << "); end with Ctrl+C.\n"
                        << Qt::flush;
    return application.exec();
}
