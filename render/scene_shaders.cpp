// GLSL of the scene's four programs. Meshes are in world space, so no shader has a model matrix.
#include "render/scene_renderer.h"

// With no attributes to read, the corners come from gl_VertexID and land at (-1,-1), (3,-1) and
// (-1,3) in clip space, which covers the screen without a diagonal seam. Depth 0.9999 keeps the
// triangle just inside the far plane.
const char* const skyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
    // Indices 0, 1, 2 give (0,0), (2,0), (0,2): one triangle over the whole screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 0.9999, 1.0);
}
)";

const char* const skyFragmentShader = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvVP;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunCol;
uniform float uSunGlow;
out vec4 fragColor;
void main() {
    vec4 w = uInvVP * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w);
    float t = clamp(dir.y, 0.0, 1.0);
    vec3 col = mix(uHorizon, uZenith, pow(t, 0.55));
    float sun = max(dot(dir, uSunDir), 0.0);
    col += uSunCol * (0.35 * pow(sun, 8.0) + 1.5 * pow(sun, 400.0)) * uSunGlow;
    fragColor = vec4(col, 1.0);
}
)";

// Reads location 0, the same position slot as the world shader, so the same meshes can be drawn by
// both passes.
const char* const shadowVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightVP;
void main() {
    gl_Position = uLightVP * vec4(aPos, 1.0);
}
)";

// Depth is written by the fixed pipeline, so the body is empty. The shadow framebuffer has its
// draw buffer set to none, so the unwritten colour goes nowhere.
const char* const shadowFragmentShader = R"(#version 330 core
out vec4 fragColor;
void main() {
}
)";

// The attribute locations are a contract with the vertex layout of the meshes. uLightVP must be
// the matrix the shadow map was drawn with, or vLight would look up the wrong texels. The normal
// loses unit length when interpolated, so the fragment shader normalises it again.
const char* const worldVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aCol;
layout(location = 3) in vec3 aData;
layout(location = 4) in vec2 aUV;
uniform mat4 uVP;
uniform mat4 uLightVP;
out vec3 vPos;
out vec3 vNrm;
out vec3 vCol;
out vec3 vData;
out vec2 vUV;
out vec4 vLight;
void main() {
    vPos = aPos;
    vNrm = aNrm;
    vCol = aCol;
    vData = aData;
    vUV = aUV;
    vLight = uLightVP * vec4(aPos, 1.0);
    gl_Position = uVP * vec4(aPos, 1.0);
}
)";

// vData.x picks the surface; thresholds halfway between whole numbers tolerate small interpolation
// errors. Wall windows come from world position in cells 2.4 wide and 2.8 high, so h = 3.6, y =
// 1.4 gives fractions 0.5 and 0.5, inside a window, and walls need no window geometry. A hash per
// cell decides which are lit. The shadow averages nine taps, with a small depth bias against
// self-shadowing, and points outside the map count as lit. Fog grows with squared distance: at
// density 0.0009 a point 1000 away is about 56 percent fog.
const char* const worldFragmentShader = R"(#version 330 core
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec3 vData;
in vec2 vUV;
in vec4 vLight;
uniform vec3 uSunDir;
uniform vec3 uSunCol;
uniform vec3 uSkyCol;
uniform vec3 uGroundCol;
uniform vec3 uFogCol;
uniform float uFogDen;
uniform float uNight;
uniform vec3 uCamPos;
uniform int uUseShadow;
uniform float uShadowTexel;
uniform sampler2DShadow uShadow;
out vec4 fragColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float shadowTerm() {
    if (uUseShadow == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    float sum = 0.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            sum += texture(uShadow, vec3(p.xy + vec2(float(i), float(j)) * uShadowTexel, p.z - 0.0015));
        }
    }
    return sum / 9.0;
}

void main() {
    vec3 n = normalize(vNrm);
    vec3 base = vCol;
    float mat = vData.x;
    float emis = vData.y;
    float windowMask = 0.0;
    float litMask = 0.0;
    float spec = 0.0;
    vec3 V = normalize(uCamPos - vPos);
    float fres = pow(1.0 - max(dot(n, V), 0.0), 2.0);
    float vertical = abs(n.y) <= 0.5 ? 1.0 : 0.0;

    if (mat < 0.5) {
        base *= 0.94 + 0.12 * hash(floor(vPos.xz * 2.0));
    } else if (mat < 1.5) {
        float h = abs(n.x) > 0.5 ? vPos.z : vPos.x;
        float fx = fract(h / 2.4);
        float fy = fract(vPos.y / 2.8);
        bool inWindow = fx >= 0.32 && fx <= 0.78 && fy >= 0.3 && fy <= 0.78;
        windowMask = inWindow ? vertical : 0.0;
        litMask = hash(vec2(floor(h / 2.4), floor(vPos.y / 2.8))) >= 0.33 ? 1.0 : 0.0;
        base = mix(base, vec3(0.18, 0.24, 0.30), 0.75 * windowMask);
        base *= 0.96 + 0.08 * hash(floor(vPos.xz * 3.0) + floor(vPos.y));
    } else if (mat < 2.5) {
        float rows = fract(3.0 * vPos.y + 0.2 * vPos.x + 0.2 * vPos.z);
        base *= 0.85 + 0.2 * step(0.35, rows);
    } else if (mat < 3.5) {
        float edge = smoothstep(0.46, 0.5, abs(vUV.x - 0.5));
        float dash = (fract(0.5 * vUV.y) >= 0.5 && abs(vUV.x - 0.5) < 0.08) ? 1.0 : 0.0;
        vec3 asphalt = base * (0.88 + 0.2 * hash(floor(vPos.xz * 4.0)));
        base = mix(asphalt, vec3(0.92, 0.92, 0.86), dash);
        base = mix(base, vec3(0.8, 0.8, 0.78), 0.5 * edge);
    } else if (mat < 4.5) {
        // water edge: the vertex colour as it is
    } else if (mat < 5.5) {
        float band = step(0.5, fract(vPos.y / 3.2));
        base = mix(0.55 * base, 1.25 * uSkyCol + vec3(0.06, 0.07, 0.09), 0.30 + 0.5 * fres);
        base *= 0.92 + 0.16 * band;
        spec = 0.8 * pow(max(dot(reflect(-V, n), uSunDir), 0.0), 60.0);
        windowMask = band * vertical;
        float hg = abs(n.x) > 0.5 ? vPos.z : vPos.x;
        litMask = hash(vec2(floor(hg / 2.0), floor(vPos.y / 3.2))) >= 0.4 ? 1.0 : 0.0;
    } else if (mat < 6.5) {
        float grid = clamp(step(0.93, fract(6.0 * vUV.x)) + step(0.93, fract(4.0 * vUV.y)), 0.0, 1.0);
        base = mix(vec3(0.10, 0.17, 0.34) * (0.85 + 0.3 * hash(floor(vPos.xz))), vec3(0.62, 0.66, 0.72), 0.7 * grid);
        spec = 0.5 * pow(max(dot(reflect(-V, n), uSunDir), 0.0), 30.0);
    }

    float ndl = max(dot(n, uSunDir), 0.0);
    float sh = shadowTerm();
    float hemi = clamp(0.5 * n.y + 0.5, 0.0, 1.0);
    vec3 amb = mix(uGroundCol, uSkyCol, hemi);
    vec3 col = base * (amb + uSunCol * ndl * sh) + uSunCol * spec * sh;

    if (mat > 4.5 && mat < 5.5) {
        col += vec3(1.0, 0.82, 0.55) * windowMask * litMask * emis * uNight * 0.5;
    } else {
        col += vec3(1.0, 0.72, 0.38) * windowMask * litMask * emis * uNight * 0.95;
        // Windows with little light of their own darken at night.
        col = mix(col, 0.45 * col + vec3(0.02, 0.03, 0.06), uNight * (1.0 - emis) * 0.2 * windowMask);
    }
    if (mat > 6.5) {
        // Lamps, head and tail lights: a little glow by day, full at night.
        col += vec3(1.0, 0.95, 0.8) * emis * (0.4 + 0.6 * uNight);
    }

    float d = length(vPos - uCamPos);
    float f = 1.0 - exp(-pow(d * uFogDen, 2.0));
    col = mix(col, uFogCol, clamp(f, 0.0, 1.0));
    fragColor = vec4(col, 1.0);
}
)";

// The surface itself stays flat; the waves exist only in the fragment shader's normal and colour.
// Taking vUV from world x and z lets the pattern run on unbroken across neighbouring water
// triangles.
const char* const waterVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aCol;
layout(location = 3) in vec3 aData;
layout(location = 4) in vec2 aUV;
uniform mat4 uVP;
out vec3 vPos;
out vec2 vUV;
void main() {
    vPos = aPos;
    vUV = aPos.xz;
    gl_Position = uVP * vec4(aPos, 1.0);
}
)";

// The wave slope is measured by stepping 0.02 along x and z, then scaled by 0.04, so the normal
// stays close to vertical. Seen from straight above, the sky makes up about a tenth of the colour;
// at a grazing angle that rises to 0.9. Glints appear where the product of two moving sines
// exceeds 0.92, and they fade out as uNight nears 1. Alpha 0.93 relies on the blending set by the
// water pass and lets 7 percent of what lies behind show through.
const char* const waterFragmentShader = R"(#version 330 core
in vec3 vPos;
in vec2 vUV;
uniform float uTime;
uniform vec3 uSunDir;
uniform vec3 uSunCol;
uniform vec3 uSkyCol;
uniform vec3 uFogCol;
uniform float uFogDen;
uniform vec3 uCamPos;
uniform float uNight;
out vec4 fragColor;

float wave(vec2 p, float t) {
    return 0.5 * sin(0.35 * p.x + 1.2 * t) + 0.5 * sin(0.42 * p.y - 0.9 * t) + 0.35 * sin(0.21 * (p.x + p.y) + 0.7 * t);
}

void main() {
    float e = 0.02;
    float h0 = wave(vUV, uTime);
    float sx = (wave(vUV + vec2(e, 0.0), uTime) - h0) / e;
    float sz = (wave(vUV + vec2(0.0, e), uTime) - h0) / e;
    vec3 n = normalize(vec3(-sx * 0.04, 1.0, -sz * 0.04));
    vec3 V = normalize(uCamPos - vPos);
    float fres = pow(1.0 - max(dot(n, V), 0.0), 3.0);
    vec3 col = mix(vec3(0.05, 0.22, 0.32), vec3(0.12, 0.45, 0.52), 0.4 + 0.2 * h0 * 0.3);
    float spec = pow(max(dot(reflect(-V, n), uSunDir), 0.0), 120.0);
    col = mix(col, 1.1 * uSkyCol, clamp(0.8 * fres + 0.1, 0.0, 1.0));
    col += 1.6 * uSunCol * spec;
    float glint = smoothstep(0.92, 1.0, sin(1.7 * vUV.x + 2.0 * uTime) * sin(1.3 * vUV.y - 1.6 * uTime));
    col += uSunCol * glint * 0.08 * (1.0 - uNight);
    float d = length(vPos - uCamPos);
    float f = 1.0 - exp(-pow(d * uFogDen, 2.0));
    col = mix(col, uFogCol, clamp(f, 0.0, 1.0));
    fragColor = vec4(col, 0.93);
}
)";
