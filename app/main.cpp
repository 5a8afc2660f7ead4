/*
 * Starts the application, has it create Form1 and exits with the code Run returns.
 */
#include "app/form1.h"
#include "platform/application.h"

int main(int, char** argv) {
    tolmo::TApplication application(argv[0]);
    using tolmo::Application;
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(tolmo::Form1);
    return Application->Run();
}
