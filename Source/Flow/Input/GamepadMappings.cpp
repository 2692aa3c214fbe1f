/*
 * Holds a few gamepad mapping lines compiled into the program. It hands them to GLFW one line at a
 * time, or exposes them as a read-only span. Every line is handed over, whatever its platform
 * field says.
 */
#include "Flow/Input/GamepadMappings.h"

#include <GLFW/glfw3.h>

#include <array>
#include <string>

namespace
{
// Common pads whose drivers report their own button order; GLFW's own table
// covers most others.
constexpr std::array<std::string_view, 4> Mappings = {
    "030000005e0400008e02000010010000,Xbox 360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Linux,",
    "030000004c050000cc09000011010000,PS4 Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b3,y:b2,platform:Linux,",
    "78696e70757401000000000000000000,XInput Gamepad (GLFW),a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,"
    "dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b8,lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b9,righttrigger:a5,rightx:a2,righty:a3,start:b7,x:b2,y:b3,platform:Windows,",
    "030000004c050000c405000000000000,PS4 Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,x:b0,y:b3,platform:Windows,",
};
} // namespace

std::span<const std::string_view> BuiltInGamepadMappings()
{
    // The span views a static array, so it stays valid for the whole run.
    return Mappings;
}

void InstallGamepadMappings()
{
    for (const std::string_view Line : Mappings)
    {
        // Each view is copied into a std::string because a string_view gives no terminated string
        // for GLFW's C interface.
        glfwUpdateGamepadMappings(std::string(Line).c_str());
    }
}
