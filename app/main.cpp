#include "app/COrbvaneApp.h"

using namespace orbvane;

int main(int argc, char** argv)
{
    COrbvaneApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
