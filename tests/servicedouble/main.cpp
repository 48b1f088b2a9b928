// Serves the service double until the process is ended, for trying the
// program against it by hand (point the service-address settings at the
// printed address).
#include "servicedouble/uServiceDouble.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QuorTest::TServiceDouble server(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!server.IsRunning()) {
        QTextStream(stderr) << "The service double could not start.\n";
        return 1;
    }
    QTextStream(stdout) << "Serving on " << server.BaseURL() << " (fanart.tv at " << server.BaseURL()
                        << "/fanart, TMDB at /tmdb, TheAudioDB at /audiodb, MusicBrainz at /musicbrainz, "
                           "Last.fm at /lastfm); end with Ctrl+C.\n"
                        << Qt::flush;
    return application.exec();
}
