#include "COrbvaneApp.h"

int main(int argc, char** argv)
{
    COrbvaneApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
