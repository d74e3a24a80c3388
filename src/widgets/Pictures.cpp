/*
 * Turns two pixel maps held as text into images and a cursor. Each map is parsed from its strings
 * and converted to 32-bit ARGB; the cursor wraps the hand image, and the up arrow is derived from
 * the down one, so an edit to a map reaches everything built from it. Nothing is kept between
 * calls: each one parses its map again and returns a new value.
 */
#include "widgets/Pictures.h"

namespace urok {

namespace {

// Only opaque black, opaque white and clear pixels: a two-colour cursor that
// never inverts the screen beneath it.
const char *const handXpm[] = {
    "32 32 3 1",
    "  c None",
    "# c #000000",
    "- c #FFFFFF",
    "###                             ",
    "#--##                           ",
    "#----#               ##         ",
    " #----#             #--#        ",
    " #-----#        ####----#       ",
    "  #-----#       #---#----#      ",
    "   #-----#  ####-----#---#      ",
    "    #-----# #---#--------#      ",
    "     #-----#-----#--------#     ",
    "      #-----#-----#-------#     ",
    "       #-----#------------#     ",
    "        #-----#------------#    ",
    "         #-----#-----------#    ",
    "          #----------------#    ",
    "         #----------------#     ",
    "        #----------------#      ",
    "       #----------------#       ",
    "    ###-#--------------#        ",
    "   #----#-------------#         ",
    "  #------##-----------#         ",
    "  #--------##--------#          ",
    "   #-----------------#          ",
    "    #################           ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The up picture is this one flipped, so the two can never drift apart.
const char *const scrollDownXpm[] = {
    "32 32 3 1",
    "  c None",
    "# c #000000",
    "+ c #C0C0C0",
    "                                ",
    "               +                ",
    "             +++++              ",
    "            +++++++             ",
    "           +++++++++            ",
    "          +++++++++++           ",
    "         +++++++++++++          ",
    "        +++++++++++++++         ",
    "       +++++++++++++++++        ",
    "      +++++++++++++++++++       ",
    "     +++++++++++++++++++++      ",
    "    +++++++++++++++++++++++     ",
    "   +++++++#+#+#+#+#+#+++++++    ",
    "  +++++++#+#+#+#+#+#+#+++++++   ",
    "############################### ",
    " ++#########################++  ",
    "  +++#####################+++   ",
    "   ++++#################++++    ",
    "    +++++#############+++++     ",
    "     ++++++#########++++++      ",
    "      +++++++#####+++++++       ",
    "       ++++++++#++++++++        ",
    "        +++++++++++++++         ",
    "         +++++++++++++          ",
    "          +++++++++++           ",
    "           +++++++++            ",
    "            +++++++             ",
    "             +++++              ",
    "              +++               ",
    "               +                ",
    "                                ",
    "                                ",
};

} // namespace

QImage pointingHandImage()
{
    // A map of three colours loads as an indexed image, whose pixels are places in a colour table.
    // After the conversion each pixel holds its own colour and alpha: '#' becomes 0xFF000000, and
    // a space, being None, gets alpha 0.
    return QImage(handXpm).convertToFormat(QImage::Format_ARGB32);
}

QCursor pointingHandCursor()
{
    // The hot spot is given because Qt's default of -1, -1 puts it at the centre, here (16, 16),
    // while the fingertip's outline starts at (0, 0). A QPixmap needs the QGuiApplication to exist
    // first.
    return QCursor(QPixmap::fromImage(pointingHandImage()), 0, 0);
}

QImage scrollDownImage()
{
    return QImage(scrollDownXpm).convertToFormat(QImage::Format_ARGB32);
}

QImage scrollUpImage()
{
    // False leaves left and right alone and true swaps top and bottom, so row y moves to row 31 -
    // y: the arrow's black tip goes from row 21 to row 10.
    return scrollDownImage().mirrored(false, true);
}

} // namespace urok
