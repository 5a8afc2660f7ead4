#include "application.h"
#include "form1.h"

int main(int, char** argv) {
    tolmo::TApplication application(argv[0]);
    using tolmo::Application;
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(tolmo::Form1);
    return Application->Run();
}
