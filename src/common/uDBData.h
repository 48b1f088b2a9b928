#pragma once
// The library item record and the media kinds every list, store and job shares.

#include <QString>

#include <array>

// Media kinds.  The same code indexes KindTag, the value the local database
// keeps in its Type columns.  Seasons travel inside a series item and have no
// list of their own.
enum TGetDB : int {
    gdbSeries = 0,
    gdbMovies = 1,
    gdbMoviesCollections = 2,
    gdbMusic = 3,        // artists
    gdbMusicAlbums = 4,
    gdbSeasons = 5,
};

inline const std::array<QString, 6> KindTag = {
    QStringLiteral("TVS"), QStringLiteral("M"), QStringLiteral("MC"),
    QStringLiteral("MA"),  QStringLiteral("MAA"), QStringLiteral("TVSS"),
};

// One library item.  Thirteen text fields in this order; an empty text means
// no value.  What each field holds per media kind is decided by the readers.
struct TDBData {
    QString ID;    // identifier for the fanart.tv look-up and ID-named picture files
    QString Name;  // display name; key for name-named picture files and the local store
    QString HCA;   // state of the main picture ("ClearArt")
    QString HCL;   // state of the logo ("ClearLogo")
    QString HCD;   // state of the disc picture ("Disc")
    QString HFC;   // state of the fake disc ("Fake"); poster state of a collection
    QString HFA;   // number of backgrounds; disc count of an album read from tracks
    QString HBP;   // state of the banner ("Banner")
    QString HYT;   // music-video download flag of an artist ("D" / "-")
    QString HAC;   // character art of a series, cover thumbnail of an album
    QString Add;   // kind-specific additional data
    QString Year;  // year, or empty
    QString FName; // local path: series root folder or movie file

    bool operator==(const TDBData &) const = default;
};

// Pointer-to-member list of the thirteen fields, in record order.
inline constexpr std::array<QString TDBData::*, 13> TDBDataFields = {
    &TDBData::ID,  &TDBData::Name, &TDBData::HCA, &TDBData::HCL, &TDBData::HCD,
    &TDBData::HFC, &TDBData::HFA,  &TDBData::HBP, &TDBData::HYT, &TDBData::HAC,
    &TDBData::Add, &TDBData::Year, &TDBData::FName,
};
