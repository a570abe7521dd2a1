// The PromoView program: its application object.
#include "promo/PromoApp.h"

CDarvoServerApp theApp;
